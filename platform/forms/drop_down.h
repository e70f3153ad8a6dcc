#pragma once
// The widget under the drop-down lists (the drive list, the combo box): a list that takes no
// typing, whose open list keeps the keys it handles.

#include <QComboBox>

#include <functional>

class DropDownWidget : public QComboBox {
public:
    explicit DropDownWidget(QWidget* parent);
    // Called before the list drops down, so that it can be read again.
    std::function<void()> aboutToDrop;

    void showPopup() override;
    // What the closed list shows of the chosen entry: its short text where it has one.
    QString closedText() const;
    static constexpr int kClosedTextRole = Qt::UserRole + 1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
