// Labels: their stacking, their size from the caption, their access key.

#include "tests/app/forms/forms_fixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

// Whatever the order of creation, labels lie under every other control, frames under the
// controls they surround, shapes and lines over everything: a label's text never covers a
// button, and a click where both are goes to the button.
TEST_F(FormsTest, LabelsLieUnderEveryOtherControl)
{
    enum Kind { KLabel, KFrame, KButton, KOption, KShape, KLine };
    const char* const names[] = {"label", "frame", "button", "option", "shape", "line"};
    const std::vector<Kind> orders[] = {
        {KLabel, KFrame, KButton, KOption, KShape, KLine},
        {KLine, KShape, KOption, KButton, KFrame, KLabel},
        {KButton, KLabel, KShape, KFrame, KLine, KOption},
        {KShape, KButton, KLine, KLabel, KOption, KFrame},
    };
    const int expectedLayer[] = {0, 1, 2, 2, 3, 3};
    for (const auto& order : orders) {
        std::string orderName;
        for (Kind kind : order)
            orderName += std::string(names[kind]) + " ";
        Form form;
        form.move(0, 0, 6000, 3000);
        std::vector<std::unique_ptr<Control>> made;
        std::vector<Control*> byKind(6);
        int buttonClicks = 0;
        for (Kind kind : order) {
            std::unique_ptr<Control> control;
            switch (kind) {
            case KLabel: {
                auto label = std::make_unique<Label>(form);
                label->setCaption(std::string(40, 'W'));
                label->setBackColor(kRed);
                control = std::move(label);
                break;
            }
            case KFrame:
                control = std::make_unique<Frame>(form);
                break;
            case KButton: {
                auto button = std::make_unique<CommandButton>(form);
                button->Click = [&buttonClicks] { ++buttonClicks; };
                control = std::move(button);
                break;
            }
            case KOption:
                control = std::make_unique<OptionButton>(form);
                break;
            case KShape:
                control = std::make_unique<Shape>(form);
                break;
            case KLine:
                control = std::make_unique<Line>(form);
                break;
            }
            control->move(120, 120, 3000, 600);
            byKind[kind] = control.get();
            made.push_back(std::move(control));
        }
        static_cast<Line*>(byKind[KLine])->setX2(3000);
        static_cast<Line*>(byKind[KLine])->setY2(600);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget())) << orderName;

        const QObjectList stack = form.clientArea()->children();
        std::vector<int> position(6);
        for (int kind = 0; kind < 6; ++kind)
            position[kind] = int(stack.indexOf(byKind[kind]->widget()));
        for (int a = 0; a < 6; ++a) {
            for (int b = 0; b < 6; ++b) {
                if (expectedLayer[a] < expectedLayer[b]) {
                    EXPECT_LT(position[a], position[b])
                        << orderName << ": the " << names[a] << " lies under the " << names[b];
                }
            }
        }

        // The button, under the option button where they share a layer, is under the label
        // nowhere: with the option button hidden, a click on the shared place presses it.
        byKind[KOption]->setVisible(false);
        QWidget* button = byKind[KButton]->widget();
        EXPECT_EQ(form.clientArea()->childAt(button->geometry().center()), button) << orderName;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(buttonClicks, 1) << orderName;
    }
}

TEST_F(FormsTest, AutoSizedLabelTakesItsCaptionsSize)
{
    Form form;
    Label label(form);
    label.move(120, 120, 900, 195);
    label.setAutoSize(true);
    label.setCaption("ab");
    const int narrow = label.width();
    const auto* qt = static_cast<QLabel*>(label.widget());
    EXPECT_EQ(narrow, qt->sizeHint().width() * 15);
    EXPECT_EQ(label.widget()->width() * 15, narrow) << "the twips follow the pixels exactly";

    label.setCaption("abcdef ディレクトリ");
    EXPECT_GT(label.width(), narrow);
    EXPECT_EQ(label.widget()->width(), qt->sizeHint().width());
    EXPECT_EQ(label.left(), 120) << "sizing keeps the position";

    label.setWidth(3000);
    EXPECT_EQ(label.width(), 3000) << "an explicit width wins";
    label.setCaption("ab");
    EXPECT_EQ(label.width(), narrow) << "until the next caption change";
}

// A label given captions over and over, its font changed between them, takes at each step
// the size a label made for that caption and font takes: a size measured earlier is never
// reused for another text or another font.
TEST_F(FormsTest, AutoSizedLabelTakesEachCaptionsSizeAgainAfterOthers)
{
    struct Step {
        const char* caption;
        double points;
    };
    const Step steps[] = {{"", 9},        {"12/6000", 9}, {"", 9},         {"13/6000", 9},
                          {"12/6000", 9}, {"", 14},       {"12/6000", 14}, {"two\nlines", 14},
                          {"", 14},       {"12/6000", 9}, {"", 9}};
    Form form;
    Label label(form);
    label.move(120, 120, 900, 15);
    label.setAutoSize(true);
    double points = 9;
    label.setFont("標準ゴシック", points);
    label.setCaption("x");
    for (const Step& step : steps) {
        if (step.points != points) {
            points = step.points;
            label.setFont("標準ゴシック", points);
        }
        label.setCaption(step.caption);
        Label fresh(form);
        fresh.move(120, 120, 900, 15);
        fresh.setAutoSize(true);
        fresh.setFont("標準ゴシック", points);
        fresh.setCaption("x");
        fresh.setCaption(step.caption);
        EXPECT_EQ(label.widget()->size(), fresh.widget()->size())
            << "step " << (&step - steps) << ": \"" << step.caption << "\" at " << points
            << " points";
        EXPECT_EQ(label.height(), fresh.height()) << "\"" << step.caption << "\"";
    }
}

TEST_F(FormsTest, AutoSizedLabelGrowsFromTheSideItsTextIsAlignedTo)
{
    const struct {
        const char* name;
        Alignment alignment;
        int halvesMoved;  // how much of the lost width the left edge moves right, in halves
    } cases[] = {
        {"left-aligned keeps its left edge", Alignment::Left, 0},
        {"centred keeps its centre", Alignment::Center, 1},
        {"right-aligned keeps its right edge", Alignment::Right, 2},
    };
    for (const auto& c : cases) {
        Form form;
        Label label(form);
        label.setAlignment(c.alignment);
        label.setAutoSize(true);
        label.move(3000, 120, 1500, 240);
        label.setCaption("1");
        const int lost = 1500 - label.width();
        ASSERT_GT(lost, 0) << c.name;
        EXPECT_EQ(label.left(), 3000 + lost * c.halvesMoved / 2) << c.name;
    }
}

TEST_F(FormsTest, LabelWithoutAutoSizeKeepsItsWidthAndNeverClipsItsText)
{
    Form form;
    Label label(form);
    label.move(0, 0, 900, 15);
    label.setCaption("a rather long caption");
    EXPECT_EQ(label.width(), 900);
    EXPECT_EQ(label.height(), 15);
    EXPECT_GE(label.widget()->height(), label.widget()->fontMetrics().height())
        << "the text is drawn whole in height";
}

// A label lower than its caption grows to the height a Qt label of that caption and font
// takes: captions in the Gothic face and in faces it falls back to (Hebrew and an emoji come
// out taller here), on one line and on two, the font changed between them, so that a height
// measured for one caption or font is never taken for one it does not fit.
TEST_F(FormsTest, LabelLowerThanItsCaptionGrowsToEachCaptionsHeight)
{
    struct Step {
        const char* caption;
        double points;
    };
    const Step steps[] = {{"12/6000", 10.5},
                          {"壁紙ｽﾗｲﾄﾞ", 10.5},
                          {"שלום", 10.5},
                          {"13/6000", 10.5},
                          {"\xF0\x9F\x98\x80", 10.5},
                          {"a&b", 10.5},
                          {"two\nlines", 10.5},
                          {"two\xC2\x85lines", 10.5},
                          {"", 10.5},
                          {"12/6000", 14},
                          {"שלום", 14},
                          {"12/6000", 9},
                          {"ăâ", 9}};
    Form form;
    Label label(form);
    double points = 0;
    for (const Step& step : steps) {
        if (step.points != points) {
            points = step.points;
            label.setFont("標準ゴシック", points);
        }
        label.setCaption("");
        label.move(0, 0, 900, 15);
        const int before = label.widget()->height();
        label.setCaption(step.caption);

        QLabel reference;
        reference.setFont(label.widget()->font());
        reference.setTextFormat(Qt::PlainText);
        reference.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        reference.setBuddy(&reference);
        reference.setText(QString::fromUtf8(step.caption));
        const int height =
            std::max(reference.sizeHint().height(), reference.fontMetrics().height());
        EXPECT_EQ(label.widget()->height(), std::max(before, height))
            << "\"" << step.caption << "\" at " << points << " points";
    }
}

TEST_F(FormsTest, LabelAccessKeyFocusesTheNextControlInTabOrder)
{
    Form form;
    form.move(0, 0, 9000, 6000);
    Label label(form);
    label.setTabIndex(3);
    label.setCaption("ディレクトリ(&D):");
    CommandButton after(form), further(form), before(form);
    after.setTabIndex(4);
    further.setTabIndex(5);
    before.setTabIndex(0);
    label.move(120, 120, 2000, 240);
    after.move(120, 600, 1455, 375);
    further.move(120, 1200, 1455, 375);
    before.move(120, 1800, 1455, 375);
    showActive(form);
    ASSERT_TRUE(before.hasFocus());

    pressKey(Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(after.hasFocus());

    before.setFocus();
    after.setVisible(false);
    pressKey(Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(further.hasFocus()) << "a control that cannot take the focus is passed over";
    EXPECT_EQ(label.caption(), "ディレクトリ(&D):");
}

}  // namespace
