#include "gallery/file_list.h"

#include "core/error_message.h"
#include "core/state.h"
#include "platform/forms/screen.h"
#include "platform/image/formats.h"
#include "platform/runtime.h"
#include "platform/texts.h"
#include "ui/form1.h"

#include <algorithm>

namespace {

// With every format chosen the enumeration takes all ordinary files, in its own order, and the
// names the program reads are kept; the bitmaps alone are the enumeration's own match.
bool wanted(const std::string& name)
{
    return name.empty() || FileType != FileTypeAllPictures || IsPictureFileName(name);
}

std::string nextPicture()
{
    std::string name = Dir();
    while (!wanted(name))
        name = Dir();
    return name;
}

// DataPath as the list takes it: ending with "\".
std::string listedDirectory()
{
    return DataPath.empty() || DataPath.back() != '\\' ? DataPath + '\\' : DataPath;
}

// The enumeration's pattern: the bitmaps alone, or every name for the chosen formats to pick.
std::string enumerationPattern()
{
    return listedDirectory() + (FileType != FileTypeAllPictures ? BitmapPattern : "*");
}

std::string firstPicture()
{
    const std::string name = Dir(enumerationPattern(), 0);
    return wanted(name) ? name : nextPicture();
}

}  // namespace

// Has the directory read while the main window is made, so that the list costs the start
// little more than the wait for that reading.
void PrefetchFileList()
{
    PrefetchDir(enumerationPattern(), 0);
}

std::vector<std::string> FirstPageAhead()
{
    const std::string directory = listedDirectory();
    std::vector<std::string> paths =
        NamesReadAhead(enumerationPattern(), 0, size_t(std::max(GridCols * GridRows, 0)), wanted);
    for (std::string& path : paths)
        path = directory + path;
    return paths;
}

// Lists the pictures in enumeration order, at most FileBufferSize of them.
void BuildFileList()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    DataPath = listedDirectory();
    for (int i = 1; i <= FileBufferSize; ++i)
        FileList[i].clear();

    int count = 0;
    SelectedNo = 0;
    SelectedPath.clear();

    std::string name = firstPicture();
    if (name.empty())
        ShowErrorMessage(Tr("BuildFileList", "壁紙ファイルがありません"));
    while (!name.empty()) {
        ++count;
        if (count > FileBufferSize) {
            ShowErrorMessage(
                Tr("BuildFileList",
                   "壁紙ファイルがバッファサイズを越えました　バッファへの格納を中断します"));
            count = FileBufferSize;
            break;
        }
        FileList[count] = name;
        name = nextPicture();
    }
    FileCount = int16_t(count);

    form1->HScroll1.setMin(1);
    form1->HScroll1.setMax(FileCount);
    form1->HScroll1.setSmallChange(1);
    form1->HScroll1.setLargeChange(int16_t(GridCols * GridRows));
    Screen::setMousePointer(MousePointer::Default);
}
