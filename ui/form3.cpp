#include "ui/form3.h"

#include "core/error_message.h"
#include "core/state.h"
#include "gallery/file_list.h"
#include "gallery/page.h"
#include "platform/forms/screen.h"
#include "platform/image/formats.h"
#include "platform/runtime.h"
#include "platform/texts.h"
#include "ui/dialog_metrics.h"
#include "ui/form1.h"

#include <string>

namespace {

constexpr const char* kButtonFont = "System";
constexpr double kButtonFontPoints = 13.2;
constexpr const char* kNotReady = TrNoop("Form3", "ドライブの準備ができていません");
// The path label starts as wide as 25 characters; its caption then becomes the path.
const std::string kPathPlaceholder(25, ' ');

// The file-type entries, in the order of FileType's values, each with the patterns it lists.
std::string allPicturesPattern()
{
    std::string pattern;
    for (std::string_view extension : PictureExtensions())
        pattern += (pattern.empty() ? "*." : ";*.") + std::string(extension);
    return pattern;
}

std::string fileTypePattern(int fileType)
{
    return fileType == FileTypeAllPictures ? allPicturesPattern() : std::string(BitmapPattern);
}

std::string fileTypeName(int fileType)
{
    return fileType == FileTypeAllPictures ? Tr("Form3", "すべての画像")
                                           : Tr("Form3", "ビットマップ");
}

std::string fileTypeEntry(int fileType)
{
    return fileTypeName(fileType) + " (" + fileTypePattern(fileType) + ")";
}

void setUpButton(CommandButton& button, const std::string& caption, int tabIndex)
{
    button.setCaption(caption);
    button.setFont(kButtonFont, kButtonFontPoints, FontWeight::Bold);
    button.setTabIndex(tabIndex);
}

void setUpLabel(Label& label, const std::string& caption, int tabIndex)
{
    label.setCaption(caption);
    label.setBackColor(PanelColor);
    label.setTabIndex(tabIndex);
}

}  // namespace

// The dialog is created with its controls in their order of creation and its notifications wired.
Form3::Form3()
    : Command2(*this), Command1(*this), Dir1(*this), File1(*this), Drive1(*this), Label3(*this),
      Label2(*this), Label1(*this), Label4(*this), Combo1(*this)
{
    createControls();
    wireEvents();
}

// The window and its controls as they are created; the load step places them.
void Form3::createControls()
{
    setCaption(Tr("Form3", "参照ディレクトリの指定"));
    setBorderStyle(BorderStyle::FixedDouble);
    setMinButton(false);
    setMaxButton(false);
    setBackColor(PanelColor);

    setUpButton(Command2, Tr("Form3", "ｷｬﾝｾﾙ"), 1);
    Command2.setCancel(true);
    setUpButton(Command1, Tr("Form3", "OK"), 0);
    Dir1.setTabIndex(4);
    File1.setPattern(BitmapPattern);
    // The file-type label and list come after the drive list and before the file list.
    File1.setTabIndex(9);
    File1.setNamedBy({&Label2});
    Drive1.setTabIndex(6);
    setUpLabel(Label3, Tr("Form3", "ドライブ(&V):"), 5);
    setUpLabel(Label2, kPathPlaceholder, 2);
    Label2.setCaptionKind(CaptionKind::FileName);
    setUpLabel(Label1, Tr("Form3", "ディレクトリ(&D):"), 3);
    setUpLabel(Label4, Tr("Form3", "ファイルの種類(&T):"), 7);
    // The closed list is as wide as the file list, too narrow for every pattern: it shows
    // the type's name, the open list and the tooltip the patterns too.
    Combo1.addItem(fileTypeEntry(FileTypeBitmaps), fileTypeName(FileTypeBitmaps));
    Combo1.addItem(fileTypeEntry(FileTypeAllPictures), fileTypeName(FileTypeAllPictures));
    Combo1.setTabIndex(8);
    Command1.setFocus();
}

// Every notification of the dialog and its controls, in one place.
void Form3::wireEvents()
{
    Load = [this] { Form_Load(); };
    Drive1.Change = [this] { Drive1_Change(); };
    Dir1.Change = [this] { Dir1_Change(); };
    Combo1.Click = [this] { Combo1_Click(); };
    Command1.Click = [this] { Command1_Click(); };
    Command2.Click = [this] { Command2_Click(); };
}

// Sizes the dialog from its font and the system metrics and centres it on the screen.
void Form3::layOut()
{
    const DirectoryDialogCaptions captions{
        ShiftJisLength(Label1.caption()), ShiftJisLength(Label2.caption()),
        ShiftJisLength(Label3.caption()), ShiftJisLength(Label4.caption())};
    const DirectoryDialogLayout g = DirectoryDialogGeometry(MeasureDialog(*this), captions);
    Place(*this, g.dialog);
    Place(Command1, g.command1);
    Place(Command2, g.command2);
    Place(File1, g.file1);
    Place(Dir1, g.dir1);
    Place(Drive1, g.drive1);
    PlaceLabel(Label1, g.label1);
    PlaceLabel(Label2, g.label2);
    PlaceLabel(Label3, g.label3);
    PlaceLabel(Label4, g.label4);
    Place(Combo1, g.combo1);
    // A font whose line box is tall for its digits would make the list reach into the files.
    if (Combo1.height() > g.combo1Room)
        Combo1.setHeight(g.combo1Room);
}

// Lays the dialog out and opens the lists on the picture directory, or, when that cannot be
// reached, on the directory the lists started on.
void Form3::Form_Load()
{
    layOut();
    Combo1.setListIndex(FileType == FileTypeAllPictures ? FileTypeAllPictures : FileTypeBitmaps);
    const std::string startPath = Dir1.path();
    const bool opened = Drive1.setDrive(DataPath.substr(0, 2)) && Dir1.setPath(DataPath);
    if (opened) {
        Label2.setCaption(Dir1.path());
    } else {
        ShowErrorMessage(Tr("Form3", kNotReady));
        Drive1.setDrive(startPath.substr(0, 2));
    }
    Screen::setMousePointer(MousePointer::Default);
}

// Opens the chosen drive's current directory; a drive that is not ready gives the previous
// drive back, which is itself a drive change.
void Form3::Drive1_Change()
{
    const std::string previous = Dir1.path();
    if (!Dir1.setPath(Drive1.drive())) {
        ShowErrorMessage(Tr("Form3", kNotReady));
        Drive1.setDrive(previous.substr(0, 2));
    }
}

// The file list and the path label follow the open directory.
void Form3::Dir1_Change()
{
    File1.setPath(Dir1.path());
    Label2.setCaption(Dir1.path());
}

// The file list shows the chosen type at once; the setting waits for OK.
void Form3::Combo1_Click()
{
    File1.setPattern(fileTypePattern(Combo1.listIndex()));
}

// Takes the highlighted directory, also one only highlighted and not opened, as the picture
// directory and shows its first page.
void Form3::Command1_Click()
{
    Dir1.setPath(Dir1.highlighted());
    Screen::setMousePointer(MousePointer::Hourglass);
    DataPath = Dir1.path();
    FileType = Combo1.listIndex() == FileTypeAllPictures ? FileTypeAllPictures : FileTypeBitmaps;
    BuildFileList();
    close();
    Screen::setMousePointer(MousePointer::Default);
    form1->HScroll1.setValue(1);
    ShowPage();
}

// Leaves everything as it was.
void Form3::Command2_Click()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    close();
    Screen::setMousePointer(MousePointer::Default);
}
