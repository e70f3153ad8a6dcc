// The drive, directory and file lists on Qt widgets, over the drive links of dosdevices/.

#include "platform/forms/listboxes.h"

#include "platform/direnum.h"
#include "platform/dospath.h"
#include "platform/forms/drop_down.h"
#include "platform/forms/form.h"
#include "platform/forms/qt_convert.h"
#include "platform/forms/screen.h"
#include "platform/forms/visible_text.h"
#include "platform/posix_file.h"
#include "platform/runtime.h"
#include "platform/utf8.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr int kIndentPixels = 8;
constexpr int kIndentRole = Qt::UserRole + 1;

bool isDosSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The process's current directory as a DOS path.
std::string currentDosDirectory()
{
    std::error_code error;
    const fs::path cwd = fs::current_path(error);
    if (error)
        return {};
    return ToDosPath(cwd.string()).value_or(std::string());
}

// The Linux path of components below a drive's target.
std::string linuxPathOf(const std::string& target, const std::vector<std::string>& components)
{
    std::string path = target;
    for (const std::string& name : components)
        path = JoinPath(path, name);
    return path;
}

std::string driveEntryText(const Drive& drive)
{
    std::string text = {drive.letter, ':'};
    if (drive.ready) {
        std::string name = fs::path(drive.target).filename().string();
        text += " [" + (name.empty() ? drive.target : name) + "]";
    }
    return text;
}

// Opens an entry on a double click or Enter; single clicks and arrows only move the highlight.
class DirListWidget : public QListWidget {
public:
    explicit DirListWidget(QWidget* parent) : QListWidget(parent) {}
    std::function<void(int row)> opened;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index.isValid() && opened) {
            opened(index.row());
            event->accept();
            return;
        }
        QListWidget::mouseDoubleClickEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && currentRow() >= 0 && opened) {
            opened(currentRow());
            event->accept();
            return;
        }
        QListWidget::keyPressEvent(event);
    }
};

// Draws each entry moved right by its level in the tree.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem indented(option);
        indented.rect.adjust(indentOf(index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += indentOf(index);
        return size;
    }

private:
    static int indentOf(const QModelIndex& index)
    {
        return index.data(kIndentRole).toInt() * kIndentPixels;
    }
};

QListWidget* makeDirList(Form& form)
{
    auto* list = new DirListWidget(form.clientArea());
    list->setItemDelegate(new IndentDelegate(list));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QListWidget* makeFileList(Form& form)
{
    auto* list = new QListWidget(form.clientArea());
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

}  // namespace

// A drive list on the current directory's drive, as tall as one line of its font.
DriveListBox::DriveListBox(Form& form)
    : Control(form, new DropDownWidget(form.clientArea())),
      combo_(static_cast<QComboBox*>(widget()))
{
    // The drive links are read again each time the list drops down.
    static_cast<DropDownWidget*>(combo_)->aboutToDrop = [this] { refresh(); };
    QObject::connect(combo_, &QComboBox::activated, combo_,
                     [this](int index) { chooseIndex(index); });
    drive_ = CurrentDriveLetter();
    refresh();
    const bool listed = std::find(letters_.begin(), letters_.end(), drive_) != letters_.end();
    if (!listed && !letters_.empty()) {
        drive_ = letters_.front();
        refresh();
    }
    setHeight(combo_->sizeHint().height() * Screen::twipsPerPixelY());
}

// The chosen drive as its letter and a colon.
std::string DriveListBox::drive() const
{
    return drive_ == 0 ? std::string() : std::string{drive_, ':'};
}

// The user picked an entry: a change only when it names another drive.
void DriveListBox::chooseIndex(int index)
{
    if (index < 0 || index >= int(letters_.size()) || letters_[index] == drive_)
        return;
    drive_ = letters_[index];
    if (Change)
        Change();
}

// Chooses a ready drive from code; the change is raised only when it is another drive.
bool DriveListBox::setDrive(std::string_view text)
{
    const char letter = DriveLetterOf(text).value_or(CurrentDriveLetter());
    const std::optional<Drive> found = FindDrive(letter);
    if (!found || !found->ready)
        return false;
    if (std::find(letters_.begin(), letters_.end(), letter) == letters_.end())
        refresh();
    const auto at = std::find(letters_.begin(), letters_.end(), letter);
    if (at == letters_.end())
        return false;
    {
        const QSignalBlocker blocker(combo_);
        combo_->setCurrentIndex(int(at - letters_.begin()));
    }
    if (letter != drive_) {
        drive_ = letter;
        if (Change)
            Change();
    }
    return true;
}

// The entries as listed, one per drive link.
int DriveListBox::listCount() const
{
    return int(letters_.size());
}

std::string DriveListBox::list(int index) const
{
    if (index < 0 || index >= combo_->count())
        return {};
    return combo_->itemText(index).toStdString();
}

// Lists the drive links again, keeping the chosen drive where it still exists.
void DriveListBox::refresh()
{
    const QSignalBlocker blocker(combo_);
    letters_.clear();
    combo_->clear();
    for (const Drive& drive : ListDrives()) {
        letters_.push_back(drive.letter);
        combo_->addItem(VisibleName(driveEntryText(drive)));
    }
    const auto at = std::find(letters_.begin(), letters_.end(), drive_);
    combo_->setCurrentIndex(at == letters_.end() ? -1 : int(at - letters_.begin()));
}

// A directory list on the current directory, or on the root of its drive.
DirListBox::DirListBox(Form& form)
    : Control(form, makeDirList(form)), list_(static_cast<QListWidget*>(widget()))
{
    static_cast<DirListWidget*>(list_)->opened = [this](int row) { open(row); };
    if (!setPath(currentDosDirectory()))
        setPath(std::string{CurrentDriveLetter(), ':', '\\'});
}

// The DOS path of a directory of the open drive, given its components below the root.
std::string DirListBox::pathOf(const std::vector<std::string>& components) const
{
    std::string path = {UpperAscii(drive_), ':', '\\'};
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0)
            path += '\\';
        path += components[i];
    }
    return path;
}

// The open directory; empty while no drive could be opened.
std::string DirListBox::path() const
{
    return drive_ == 0 ? std::string() : pathOf(components_);
}

// Resolves a DOS path the way DOS does and opens it when it names an existing directory.
bool DirListBox::setPath(std::string_view dosPath)
{
    const std::optional<DosLocation> location = ResolveDosPath(dosPath);
    std::error_code error;
    if (!location || !fs::is_directory(location->linuxPath, error))
        return false;

    const std::string before = path();
    drive_ = location->drive.letter;
    components_ = location->components;
    rebuild();
    if (path() != before && Change)
        Change();
    return true;
}

// Lists the way down to the open directory and its subdirectories, one level only, so that a
// link back up the tree is just another entry.
void DirListBox::rebuild()
{
    entries_.clear();
    std::vector<std::string> prefix;
    entries_.push_back({pathOf(prefix), std::string{drive_, ':', '\\'}, 0, true});
    for (const std::string& name : components_) {
        prefix.push_back(name);
        entries_.push_back({pathOf(prefix), name, int(prefix.size()), true});
    }
    const std::optional<Drive> drive = FindDrive(drive_);
    if (drive && drive->ready) {
        const std::string here = linuxPathOf(drive->target, components_);
        for (const std::string& name : ListSubdirectories(here)) {
            prefix.push_back(name);
            entries_.push_back({pathOf(prefix), name, int(components_.size()) + 1, false});
            prefix.pop_back();
        }
    }

    const QSignalBlocker blocker(list_);
    list_->clear();
    const QIcon openIcon = list_->style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = list_->style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (const Entry& entry : entries_) {
        auto* item =
            new QListWidgetItem(entry.open ? openIcon : closedIcon, VisibleName(entry.text));
        item->setData(kIndentRole, entry.indent);
        list_->addItem(item);
    }
    list_->setCurrentRow(int(components_.size()));
}

// Opens an entry; one that vanished meanwhile only leaves the list.
void DirListBox::open(int row)
{
    if (row < 0 || row >= int(entries_.size()))
        return;
    if (!setPath(entries_[row].dosPath))
        rebuild();
}

// The row of an entry numbered as listIndex numbers it; -1 when there is none.
int DirListBox::rowOf(int index) const
{
    const int row = int(components_.size()) + 1 + index;
    return row >= 0 && row < int(entries_.size()) ? row : -1;
}

// The entry the highlight is on, which need not be open.
std::string DirListBox::highlighted() const
{
    const int row = list_->currentRow();
    return row >= 0 && row < int(entries_.size()) ? entries_[row].dosPath : path();
}

// Entries by their listIndex number.
int DirListBox::listCount() const
{
    return int(entries_.size()) - int(components_.size()) - 1;
}

std::string DirListBox::list(int index) const
{
    const int row = rowOf(index);
    return row < 0 ? std::string() : entries_[row].dosPath;
}

int DirListBox::listIndex() const
{
    const int row = list_->currentRow();
    return row < 0 ? -1 : row - int(components_.size()) - 1;
}

void DirListBox::setListIndex(int index)
{
    const int row = rowOf(index);
    if (row >= 0)
        list_->setCurrentRow(row);
}

// A file list on the current directory.
FileListBox::FileListBox(Form& form)
    : Control(form, makeFileList(form)), list_(static_cast<QListWidget*>(widget()))
{
    path_ = currentDosDirectory();
    refresh();
}

// Lists the files of another directory.
void FileListBox::setPath(std::string_view dosPath)
{
    path_ = std::string(dosPath);
    refresh();
}

// Lists the files of another pattern.
void FileListBox::setPattern(std::string_view pattern)
{
    pattern_ = std::string(pattern);
    refresh();
}

// The files as listed.
int FileListBox::listCount() const
{
    return int(names_.size());
}

std::string FileListBox::list(int index) const
{
    return index >= 0 && index < int(names_.size()) ? names_[index] : std::string();
}

// Enumerates the ordinary files of the path that match the pattern; a pattern of several,
// separated by ";" ("*.bmp;*.png"), lists the files any of them matches, in enumeration order.
void FileListBox::refresh()
{
    names_.clear();
    if (!path_.empty()) {
        const bool separated = isDosSeparator(path_.back()) || path_.back() == ':';
        const std::string directory = path_ + (separated ? "" : "\\");
        std::vector<std::string> patterns;
        for (size_t at = 0; at <= pattern_.size();) {
            const size_t end = std::min(pattern_.find(';', at), pattern_.size());
            if (end > at)
                patterns.push_back(pattern_.substr(at, end - at));
            at = end + 1;
        }
        if (patterns.size() == 1) {
            for (std::string name = Dir(directory + patterns[0], 0); !name.empty(); name = Dir())
                names_.push_back(std::move(name));
        } else {
            std::set<std::string> matched;
            for (const std::string& pattern : patterns)
                for (std::string name = Dir(directory + pattern, 0); !name.empty(); name = Dir())
                    matched.insert(std::move(name));
            for (std::string name = Dir(directory + "*", 0); !name.empty(); name = Dir())
                if (matched.count(name))
                    names_.push_back(std::move(name));
        }
    }
    list_->clear();
    for (const std::string& name : names_)
        list_->addItem(VisibleName(name));
}
