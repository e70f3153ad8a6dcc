// Loading, closing and showing forms, and the end of the program.

#include "tests/app/forms/forms_fixture.h"

#include "platform/forms/application.h"
#include "platform/forms/bitmap_image.h"
#include "platform/forms/image.h"
#include "platform/forms/picture.h"
#include "platform/icon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <csignal>

namespace {

// Hiding and closing differ in what they leave behind. After hide the form is still loaded, so the
// next show raises no Load, while close raises Unload and leaves the form unloaded. The counts go
// Load 1, Unload 1, then Load 2 at the last show.
TEST_F(FormsTest, LoadIsRaisedOncePerLoadAndAgainAfterClosing)
{
    Form form;
    int loads = 0, unloads = 0;
    form.Load = [&] { ++loads; };
    form.Unload = [&](int16_t&) { ++unloads; };
    form.load();
    form.show();
    form.hide();
    form.show();
    EXPECT_EQ(loads, 1);
    form.close();
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(form.isLoaded());
    EXPECT_FALSE(form.visible());
    form.close();
    EXPECT_EQ(unloads, 1) << "a closed form is not closed again";
    form.show();
    EXPECT_EQ(loads, 2) << "a closed form loads afresh";
    EXPECT_TRUE(form.visible());
}

TEST_F(FormsTest, UnloadCanKeepTheFormOpenAlsoForTheUsersClose)
{
    Form form;
    int unloads = 0;
    // The handler answers through its reference parameter: a nonzero cancel keeps the form loaded
    // and visible.
    form.Unload = [&](int16_t& cancel) {
        ++unloads;
        cancel = 1;
    };
    form.show();
    form.close();
    // Closing the Qt widget takes the path of the window's own close button, which must ask Unload
    // just as form.close() does, hence two calls in all.
    form.widget()->close();
    EXPECT_EQ(unloads, 2);
    EXPECT_TRUE(form.isLoaded());
    EXPECT_TRUE(form.visible());
}

TEST_F(FormsTest, ClosingTheMainFormEndsTheProgramUnlessUnloadCancels)
{
    Form main;
    SetMainForm(&main);
    int16_t answer = 1;
    // The handler reads answer by reference at each close, so changing it from 1 to 0 below turns
    // the refusal into consent without a new handler.
    main.Unload = [&](int16_t& cancel) { cancel = answer; };
    main.show();
    main.widget()->close();
    EXPECT_FALSE(ProgramEnded());
    EXPECT_TRUE(main.visible());

    answer = 0;
    main.widget()->close();
    EXPECT_TRUE(ProgramEnded());
    EXPECT_FALSE(main.visible());
}

TEST_F(FormsTest, ClosingTheLastVisibleWindowDoesNotEndTheProgram)
{
    Form main, show;
    SetMainForm(&main);
    // The main form is loaded but not shown, which makes the other form the only visible window.
    // Qt by default quits its loop when the last visible window closes.
    main.load();
    bool ranAfterClose = false;
    QTimer::singleShot(0, [&] {
        show.show();
        show.widget()->close();
        // This inner timer is queued after the close, so it fires only if the loop is still
        // running then. It also ends the program, which lets run return.
        QTimer::singleShot(0, [&] {
            ranAfterClose = true;
            EndProgram();
        });
    });
    const Watchdog watchdog;
    EXPECT_EQ(TestApplication().run(), 0);
    EXPECT_TRUE(ranAfterClose) << "the loop went on after the only visible window closed";
    EXPECT_FALSE(show.isLoaded());
}

TEST_F(FormsTest, ShowModalReturnsWhenTheFormCloses)
{
    Form dialog;
    bool modalWhileOpen = false;
    // showModal blocks its caller, so the test has to act from inside the dialog's loop. Load
    // queues a timer that fires once that loop handles events.
    dialog.Load = [&] {
        QTimer::singleShot(0, [&] {
            modalWhileOpen = dialog.widget()->isModal();
            dialog.close();
        });
    };
    dialog.showModal();
    EXPECT_TRUE(modalWhileOpen);
    EXPECT_FALSE(dialog.visible());
    EXPECT_FALSE(dialog.isLoaded());
    EXPECT_FALSE(ProgramEnded());
}

// Two loops are nested here, the one of run and the one of showModal within a timer callback.
// EndProgram is called in the inner one and must unwind both.
TEST_F(FormsTest, EndProgramInsideAModalLoopReturnsFromShowModalAndRun)
{
    Form main, dialog;
    SetMainForm(&main);
    int unloads = 0, clicksAfterEnd = 0;
    main.Unload = [&](int16_t&) { ++unloads; };
    dialog.Unload = [&](int16_t&) { ++unloads; };
    CommandButton button(dialog);
    button.Click = [&] { ++clicksAfterEnd; };
    bool returnedFromModal = false;
    dialog.Load = [&] { QTimer::singleShot(0, [] { EndProgram(); }); };
    QTimer::singleShot(0, [&] {
        main.show();
        dialog.showModal();
        // Reached only when showModal hands control back to this callback, so the flag proves the
        // inner loop was left.
        returnedFromModal = true;
    });
    const Watchdog watchdog;

    EXPECT_EQ(TestApplication().run(), 0);
    EXPECT_TRUE(returnedFromModal);
    EXPECT_TRUE(ProgramEnded());
    EXPECT_EQ(unloads, 0) << "the end raises no Unload";
    EXPECT_FALSE(main.visible());
    EXPECT_FALSE(dialog.visible());
    // The button is pressed directly, without an event loop, so only the ended state can keep
    // Click from running.
    button.press();
    EXPECT_EQ(clicksAfterEnd, 0) << "no notification is handled after the end";
    EXPECT_EQ(TestApplication().run(), 0) << "run returns at once once the program has ended";
}

TEST_F(FormsTest, TerminateSignalClosesTheMainFormAsTheUserWould)
{
    Form main;
    SetMainForm(&main);
    int unloads = 0;
    main.Unload = [&](int16_t&) { ++unloads; };
    main.show();
    // Raised from a timer so that the signal arrives while run is active. The default action of
    // SIGTERM would kill the test process, so a handler must be in place by then. Unlike
    // EndProgram, this way out raises Unload.
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    const Watchdog watchdog;
    EXPECT_EQ(TestApplication().run(), 0);
    EXPECT_EQ(unloads, 1);
    EXPECT_TRUE(ProgramEnded());
    EXPECT_FALSE(main.visible());
}

TEST_F(FormsTest, EveryFormCarriesTheProgramsIcon)
{
    const Picture icon = ProgramIcon();
    // Stops the test here on null, since the bitmap is dereferenced in the loop below.
    ASSERT_NE(icon.bitmap(), nullptr);
    Form form;
    const QImage shown = form.widget()->windowIcon().pixmap(32, 32).toImage();
    ASSERT_EQ(shown.size(), QSize(32, 32));
    // Three samples are compared: a corner, the middle and a point at the right edge. The mask
    // 0xFFFFFF drops the alpha byte, so only red, green and blue count.
    for (const QPoint p : {QPoint(0, 0), QPoint(16, 16), QPoint(31, 5)})
        EXPECT_EQ(shown.pixel(p) & 0xFFFFFF, icon.bitmap()->pixel(p.x(), p.y()) & 0xFFFFFF)
            << p.x() << "," << p.y();

    // A screen of twice the pixels gets the icon drawn on them, not the 32 pixels enlarged.
    const QImage finer = form.widget()->windowIcon().pixmap(QSize(32, 32), 2.0).toImage();
    // 32 logical pixels at a ratio of 2.0 make 64 device pixels on each side.
    ASSERT_EQ(finer.size(), QSize(64, 64));
    // QImage treats images of different formats as unequal, so the pixmap's image is converted
    // before the comparison.
    EXPECT_TRUE(finer.convertToFormat(QImage::Format_RGB32) == ImageOfBitmap(DrawWindowIcon(64)))
        << "the icon for twice the pixels is not the icon drawn on them";
}

}  // namespace
