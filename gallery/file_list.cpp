#include "gallery/file_list.h"

#include "core/error_message.h"
#include "core/state.h"
#include "platform/forms/screen.h"
#include "platform/runtime.h"
#include "ui/form1.h"

// Lists the pictures in enumeration order, at most FileBufferSize of them.
void BuildFileList()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    if (DataPath.empty() || DataPath.back() != '\\')
        DataPath += '\\';
    for (int i = 1; i <= FileBufferSize; ++i)
        FileList[i].clear();

    int count = 0;
    SelectedNo = 0;
    SelectedPath.clear();

    std::string name = Dir(DataPath + "*.bmp", 0);
    if (name.empty())
        ShowErrorMessage("壁紙ファイルがありません");
    while (!name.empty()) {
        ++count;
        if (count > FileBufferSize) {
            ShowErrorMessage("壁紙ファイルがバッファサイズを越えました　バッファへの格納を中断します");
            count = FileBufferSize;
            break;
        }
        FileList[count] = name;
        name = Dir();
    }
    FileCount = int16_t(count);

    form1->HScroll1.setMin(1);
    form1->HScroll1.setMax(FileCount);
    form1->HScroll1.setSmallChange(1);
    form1->HScroll1.setLargeChange(int16_t(GridCols * GridRows));
    Screen::setMousePointer(MousePointer::Default);
}
