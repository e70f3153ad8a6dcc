#pragma once
// What the tests of the forms layer share: a fixture that starts each test on a program that
// has not ended, a watchdog for runs, and pictures made in memory.

#include "tests/app/app_main.h"

#include "platform/forms/application.h"
#include "platform/forms/color.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/picture.h"
#include "platform/forms/screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

inline constexpr Color kRed = RGB(255, 0, 0);

// Every test starts on a program that has not ended, with the default pointer.
class FormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramEndForTesting();
        ASSERT_EQ(Screen::twipsPerPixelX(), 15) << "the cases assume 96 dots per inch";
        ASSERT_EQ(Screen::twipsPerPixelY(), 15);
    }
    void TearDown() override
    {
        ResetProgramEndForTesting();
        Screen::setMousePointer(MousePointer::Default);
        RecordMessageBoxesForTesting(false);
    }

    // Shows a form and waits until it has the keyboard.
    static void showActive(Form& form)
    {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.widget()));
    }

    static void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }

    static uint32_t clientPixel(const QImage& image, int x, int y)
    {
        return image.pixel(x, y) & 0xFFFFFF;
    }
};

// Ends a run that did not end by itself, so that a failing test cannot hang.
class Watchdog {
public:
    Watchdog()
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            ADD_FAILURE() << "the run did not end";
            QCoreApplication::exit(1);
        });
        timer_.start(10000);
    }

private:
    QTimer timer_;
};

inline Picture pictureOf(int width, int height, std::vector<uint32_t> pixels)
{
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->pixels = std::move(pixels);
    return Picture(bitmap);
}
