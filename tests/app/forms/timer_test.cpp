// Timers.

#include "tests/app/forms/forms_fixture.h"

#include "platform/forms/application.h"
#include "platform/forms/timer.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The timer is never enabled by hand before the first wait, so a new timer counts as enabled and
// setting an interval on a loaded form starts it.
TEST_F(FormsTest, TimerTicksWhileEnabledAndRestartsWhenEnabledAgain)
{
    Form form;
    form.load();
    Timer timer(form);
    int ticks = 0;
    timer.Tick = [&] { ++ticks; };
    timer.setInterval(5);
    // Waiting for a count instead of a fixed time keeps the test steady on a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }));
    timer.setEnabled(false);
    // The count is taken after the timer is stopped, so the two further ticks must come from the
    // restart.
    const int stopped = ticks;
    timer.setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= stopped + 2; }));
}

struct SilentTimerCase {
    const char* name;
    std::function<void(Form&, Timer&)> arrange;
};

TEST_F(FormsTest, TimerStaysSilent)
{
    const SilentTimerCase cases[] = {
        {"disabled",
         [](Form& f, Timer& t) {
             f.load();
             t.setInterval(1);
             t.setEnabled(false);
         }},
        {"interval 0",
         [](Form& f, Timer& t) {
             f.load();
             t.setInterval(1);
             // A plain QTimer with interval 0 fires on every pass of the event loop; here 0 must
             // mean no ticks at all.
             t.setInterval(0);
         }},
        {"form never loaded", [](Form&, Timer& t) { t.setInterval(1); }},
        {"form closed",
         [](Form& f, Timer& t) {
             f.load();
             t.setInterval(1);
             f.close();
         }},
        {"program ended",
         [](Form& f, Timer& t) {
             f.load();
             t.setInterval(1);
             EndProgram();
         }},
    };
    for (const SilentTimerCase& c : cases) {
        // The ended state belongs to the program and not to a form, so it is reset before each
        // case.
        ResetProgramEndForTesting();
        Form form;
        Timer timer(form);
        int ticks = 0;
        timer.Tick = [&] { ++ticks; };
        c.arrange(form, timer);
        // A plain timer of the same kind measures out the time in which ticks would have come.
        int reference = 0;
        QTimer clock;
        QObject::connect(&clock, &QTimer::timeout, [&] { ++reference; });
        // Ten timeouts at 1 ms outlast the 1 ms interval the cases give their timer, so a timer
        // still running would have ticked.
        clock.start(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return reference >= 10; })) << c.name;
        EXPECT_EQ(ticks, 0) << c.name;
    }
}

TEST_F(FormsTest, ClosingTheFormDisablesItsTimer)
{
    Form form;
    form.load();
    Timer timer(form);
    // A second is long enough that no tick is expected here; closing must turn the timer off yet
    // keep its interval.
    timer.setInterval(1000);
    form.close();
    EXPECT_FALSE(timer.enabled());
    EXPECT_EQ(timer.interval(), 1000);
}

}  // namespace
