// Message boxes.

#include "tests/app/forms/forms_fixture.h"
#include "tests/app/message_box_probe.h"

#include "platform/forms/application.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/style.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QProxyStyle>
#include <QWidget>
#include <QWindow>

namespace {

// Checks MsgBox() in both of its modes: recorded, where the calls are only listed, and shown,
// where a real box appears. For a shown box the inspector is registered before the call and copies
// what it finds into locals, which are compared after MsgBox() has returned. Both modes return 1
// here.
TEST_F(FormsTest, RecordedMessageBoxesKeepTheirTextsInOrder)
{
    RecordMessageBoxesForTesting(true);
    // The list is emptied first, so that entries 0 and 1 are those of this test.
    RecordedMessageBoxes().clear();
    EXPECT_EQ(MsgBox("ドライブの準備ができていません", MB_ICONEXCLAMATION, "エラー"), 1);
    EXPECT_EQ(MsgBox("second", MB_OK, "title"), 1);
    const auto& boxes = RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].prompt, "ドライブの準備ができていません");
    EXPECT_EQ(boxes[0].style, MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[0].title, "エラー");
    EXPECT_EQ(boxes[1].prompt, "second");
    EXPECT_EQ(boxes[1].style, MB_OK);
}

TEST_F(FormsTest, AShownMessageBoxIsModalWithItsIconAndOneButton)
{
    RecordMessageBoxesForTesting(false);
    QString title, text;
    // The starting values differ from the expected ones, so the test also fails if the inspector
    // never runs.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QPixmap iconPixmap;
    int buttons = 0;
    bool modal = false;
    InspectNextMessageBox([&](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        icon = box.icon();
        iconPixmap = box.iconPixmap();
        buttons = int(box.buttons().size());
        modal = box.windowModality() == Qt::ApplicationModal;
    });
    EXPECT_EQ(MsgBox("本文", MB_ICONEXCLAMATION, "エラー"), 1);
    EXPECT_EQ(title, QStringLiteral("エラー"));
    EXPECT_EQ(text, QStringLiteral("本文"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(iconPixmap.size(), QSize(32, 32));
    EXPECT_EQ(iconPixmap.devicePixelRatio(), 1.0);
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(modal);
}

namespace {

// A desktop theme that puts icons on the buttons of dialogs, as some do.
class IconButtonsStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Only the hint about icons on dialog buttons is overridden; every other question goes on to
    // the wrapped program style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

}  // namespace

// The box belongs to the window it reports on, and its OK button looks like every other
// button of the program: their font, no icon, whatever the desktop's theme says.
TEST_F(FormsTest, AMessageBoxBelongsToItsWindowAndLooksLikeTheProgram)
{
    RecordMessageBoxesForTesting(false);
    // The application takes ownership of the style and deletes the one it had, so the style is
    // made anew here and again when it is put back.
    QApplication::setStyle(new IconButtonsStyle(NewProgramStyle()));
    Form main;
    main.move(0, 0, 6000, 4000);
    CommandButton reference(main);
    // This button is the yardstick: the font of the box's OK button is compared with the one set
    // here.
    reference.setFont("System", 13.2, FontWeight::Bold);
    SetMainForm(&main);
    showActive(main);

    QWindow* owner = nullptr;
    QFont font;
    // Starts as true, so that an inspector that never ran cannot pass for a button without an
    // icon.
    bool hasIcon = true;
    InspectNextMessageBox([&](QMessageBox& box) {
        // A widget has no window handle until its native window exists, hence the test for null
        // before asking for the parent.
        owner = box.windowHandle() != nullptr ? box.windowHandle()->transientParent() : nullptr;
        font = box.button(QMessageBox::Ok)->font();
        hasIcon = !box.button(QMessageBox::Ok)->icon().isNull();
    });
    MsgBox("本文", MB_ICONEXCLAMATION, "エラー");
    QApplication::setStyle(NewProgramStyle());
    // The form is a local of this test, so the program must not keep a pointer to it beyond the
    // end.
    SetMainForm(nullptr);

    EXPECT_EQ(owner, main.widget()->windowHandle());
    const QFont expected = reference.widget()->font();
    EXPECT_EQ(font.families(), expected.families());
    EXPECT_EQ(font.pointSizeF(), expected.pointSizeF());
    EXPECT_TRUE(font.bold());
    EXPECT_FALSE(hasIcon);
}

}  // namespace
