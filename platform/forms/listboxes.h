#pragma once
// The drive, directory and file lists, browsing the drives of dosdevices/ with DOS paths.

#include "platform/forms/control.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QListWidget;

// A drop-down list of the drives, shown as "c: [name]". It starts on the current directory's
// drive.
class DriveListBox : public Control {
public:
    explicit DriveListBox(Form& form);
    // Raised when another drive is chosen, by the user or by setDrive. The user may choose a
    // drive that is not ready; whoever handles the change finds that out when opening it.
    std::function<void()> Change;

    // The chosen drive as "c:".
    std::string drive() const;
    // Chooses the drive named by the first two characters ("C:\PICS" chooses c:); a text
    // without a drive letter ("\") names the current directory's drive. False, and nothing
    // changed, when there is no such drive or it is not ready.
    bool setDrive(std::string_view text);

    int listCount() const;
    std::string list(int index) const;
    // Reads the drive links again (a link may have been added or its target removed).
    void refresh();

private:
    void chooseIndex(int index);

    QComboBox* combo_;
    std::vector<char> letters_;
    char drive_ = 0;
};

// The open directory's path from the root down, one indented entry per level with an open
// folder, then its subdirectories (hidden ones left out, sorted case-blind). One click or the
// arrow keys highlight an entry; a double click or Enter opens it. It starts on the current
// directory.
class DirListBox : public Control {
public:
    explicit DirListBox(Form& form);
    // Raised when the open directory changes, by the user or by setPath.
    std::function<void()> Change;

    // The open directory as a DOS path, with a trailing "\" only at a root ("C:\", "H:\PICS").
    std::string path() const;
    // Opens a directory. A trailing "\" names the same directory; a bare drive ("h:") opens that
    // drive's current directory: the current directory when it is on that drive, else its
    // root. False, and nothing changed, when the drive is missing or not ready or the directory
    // does not exist.
    bool setPath(std::string_view dosPath);
    // The path of the highlighted entry; the open directory when nothing else is highlighted.
    std::string highlighted() const;

    // Entries as the directory list numbers them: -1 the open directory, -2 its parent and so
    // on up to the root; 0 to listCount() - 1 the subdirectories.
    int listCount() const;
    std::string list(int index) const;
    int listIndex() const;
    void setListIndex(int index);

private:
    struct Entry {
        std::string dosPath;
        std::string text;
        int indent;
        bool open;
    };

    void rebuild();
    void open(int row);
    int rowOf(int index) const;
    std::string pathOf(const std::vector<std::string>& components) const;

    QListWidget* list_;
    char drive_ = 0;
    std::vector<std::string> components_;
    std::vector<Entry> entries_;
};

// The ordinary files of a directory that match a pattern, read only, in enumeration order.
// It starts on the current directory with the pattern "*.*".
class FileListBox : public Control {
public:
    explicit FileListBox(Form& form);

    void setPath(std::string_view dosPath);
    std::string path() const { return path_; }
    void setPattern(std::string_view pattern);
    std::string pattern() const { return pattern_; }

    int listCount() const;
    std::string list(int index) const;

protected:
    // It only shows the files: nothing reacts to a choice in it.
    bool takesFocus() const override { return false; }

private:
    void refresh();

    QListWidget* list_;
    std::string path_;
    std::string pattern_ = "*.*";
    std::vector<std::string> names_;
};
