// The slide-show window: its set-up, what each tick shows, and every way the show ends.
// Most tests tick by calling Timer1_Timer themselves with a 60-second interval, so the real
// timer never interferes, and let the next picture be made ready between ticks; the tests
// through the main window's command and of a slow picture run the real timer with short
// seconds.

#include "tests/app/program_fixture.h"

#include "core/state.h"
#include "platform/image/bitmap.h"
#include "platform/forms/application.h"
#include "platform/forms/picture_prefetch.h"
#include "platform/forms/screen.h"
#include "slideshow/form5.h"
#include "ui/form1.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What a tick leaves on show, besides picture numbers 1 and up.
constexpr int kBlackWindow = 0;  // open, Picture1 still hidden
// These codes stay below 1 so that they can share an int, and the tables of expected ticks, with
// picture numbers.
constexpr int kEmptyBox = -1;    // open, Picture1 visible but holding nothing
constexpr int kClosed = -2;

// Serves both to check the form's caption and to find the window among Qt's top-level widgets,
// where a test has no Form5 of its own.
constexpr const char* kCaption = "スライドショー";

class SlideShowTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // One slide-show second lasts 1000 ms unless a test shortens it. The length outlives a
        // test, so it is set here and again in TearDown, which also runs after a failed ASSERT.
        SetSlideShowSecondForTesting(1000);
    }
    void TearDown() override
    {
        SetSlideShowSecondForTesting(1000);
        ProgramFixture::TearDown();
    }

    // The running program over `count` pictures; the interval is long enough that no real tick
    // comes while a test ticks by hand.
    void startOn(int count, int width = 16, int height = 12)
    {
        // Pictures and settings must be on disk before startProgram, because the program takes its
        // directory and its file list from them.
        writePictures(count, width, height);
        writeSettings("[Environment]\nDataPath=" + dosPath(pictureDirectory()) +
                      "\nImageValue= 3\n");
        startProgram();
        ASSERT_NE(form1, nullptr);
        // Set after the start, since settings without a SlideShowTime line load as 1 second. A
        // test that wants another interval has to set it after startOn and before it shows the
        // form, which is when the timer gets its value.
        SlideShowTime = 60;
    }

    fs::path picturePath(int n) const
    {
        char name[16];
        std::snprintf(name, sizeof name, "P%03d.BMP", n);
        return pictureDirectory() / name;
    }

    // The number of the picture Picture1 holds, told by the colour it shows; 0 when it holds
    // none.
    static int heldPicture(const Form5& show)
    {
        if (show.Picture1.picture().isEmpty())
            return 0;
        const uint32_t colour = show.Picture1.renderedPixel(0, 0) & 0xFFFFFF;
        for (int n = 1; n <= FileCount; ++n) {
            if (ColourOfPicture(n) == colour)
                return n;
        }
        return -1;
    }

    // What is on show, in the terms of the tick tables.
    static int onShow(const Form5& show)
    {
        // The order of the checks matters. After set-up Picture1 already holds the first picture
        // but is hidden, and that has to count as a black window, not as picture 1. The content is
        // asked for only once both the form and the box are visible.
        if (!show.visible())
            return kClosed;
        if (!show.Picture1.visible())
            return kBlackWindow;
        const int held = heldPicture(show);
        return held == 0 ? kEmptyBox : held;
    }

    // Opens the show and lets its first picture be made ready.
    static void open(Form5& show)
    {
        show.show();
        FinishPicturePrefetchesForTesting();
    }

    // A tick, then the next picture made ready.
    static void tick(Form5& show)
    {
        show.Timer1_Timer();
        FinishPicturePrefetchesForTesting();
    }

    // The visible slide-show window among the top-level windows, if any.
    static QWidget* slideShowWindow()
    {
        // Visibility is tested as well as the title, so a window that is closed but not yet
        // destroyed does not count as a running show.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowTitle() == QString::fromUtf8(kCaption))
                return widget;
        }
        return nullptr;
    }

    // Runs the main window's slide-show command; `during` runs once inside the show, after
    // `delayMs`. A watchdog closes a show that would never end, so that a fault fails the test
    // instead of hanging it.
    void runShowThroughCommand(int delayMs, const std::function<void()>& during)
    {
        // Command3_Click returns only when the show is over, so everything that is to happen
        // during it must be scheduled beforehand and runs from the show's event loop. The lambdas
        // may hold references to these locals because the call ends before they go out of scope.
        bool watchdogFired = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            watchdogFired = true;
            if (QWidget* window = slideShowWindow())
                window->close();
        });
        // 20 seconds is far beyond what the shortened shows need. The watchdog is a local, so its
        // timer stops when the function returns and cannot reach into a later test.
        watchdog.start(20000);
        QTimer::singleShot(delayMs, during);
        form1->Command3_Click();
        EXPECT_FALSE(watchdogFired) << "the show did not end by itself";
    }
};

// Clicks the middle of the slide-show window's client area, on whatever control lies there.
void clickInsideShow(QWidget* window)
{
    // QTest delivers a click straight to the widget it is given, without looking for the one under
    // the point. The child has to be found here and the point translated into its coordinates;
    // where no child lies, the window itself takes the click.
    const QPoint middle = window->rect().center();
    QWidget* target = window->childAt(middle);
    if (target == nullptr)
        target = window;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, middle));
}

TEST_F(SlideShowTest, SetUpCoversTheScreenInBlackWithTheFirstPicturePreloadedAndHidden)
{
    startOn(3);
    SlideShowTime = 7;
    Screen::setMousePointer(MousePointer::Hourglass);
    Form5 show;
    open(show);

    EXPECT_FALSE(form1->visible());
    EXPECT_EQ(show.caption(), kCaption);
    EXPECT_EQ(show.backColor(), kBlack);
    EXPECT_EQ(show.left(), 0);
    EXPECT_EQ(show.top(), 0);
    EXPECT_EQ(show.width(), Screen::width());
    EXPECT_EQ(show.height(), Screen::height());
    EXPECT_LT(show.scaleHeight(), Screen::height()) << "the frame and caption lie on the screen";

    EXPECT_FALSE(show.Picture1.visible());
    EXPECT_EQ(show.Picture1.left(), 0);
    EXPECT_EQ(show.Picture1.top(), 0);
    EXPECT_EQ(show.Picture1.width(), Screen::width());
    EXPECT_EQ(show.Picture1.height(), Screen::height());
    EXPECT_EQ(show.Picture1.backColor(), kBlack);
    EXPECT_EQ(heldPicture(show), 1);

    EXPECT_TRUE(show.Timer1.enabled());
    EXPECT_EQ(show.Timer1.interval(), 7000);
    EXPECT_EQ(show.SlideIndex, 0);
    EXPECT_EQ(Screen::mousePointer(), MousePointer::Default);
    for (int n = 1; n <= FileCount; ++n)
        EXPECT_EQ(SlideOrder[n], n) << "position " << n;
}

struct TickCase {
    const char* name;
    int files;
    int16_t randomFlag;
    int16_t repeatFlag;
    // Listed, and then, before the show opens, removed or overwritten with text that is no
    // bitmap.
    std::vector<int> deleted;
    std::vector<int> garbled;
    std::vector<int> expected;  // on show after each tick
};

void PrintTo(const TickCase& row, std::ostream* out)
{
    *out << row.name;
}

class SlideShowTicks : public SlideShowTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(SlideShowTicks, EachTickShowsTheRightPicture)
{
    const TickCase& row = GetParam();
    startOn(row.files);
    EnvFlags[1] = row.randomFlag;
    EnvFlags[2] = row.repeatFlag;
    for (int n : row.deleted)
        fs::remove(picturePath(n));
    for (int n : row.garbled)
        std::ofstream(picturePath(n), std::ios::trunc) << "not a bitmap";
    Form5 show;
    open(show);

    // Each tick shows at once what was made ready during the interval before it.
    for (size_t tick = 0; tick < row.expected.size(); ++tick) {
        show.Timer1_Timer();
        ASSERT_EQ(onShow(show), row.expected[tick]) << row.name << ", tick " << tick + 1;
        FinishPicturePrefetchesForTesting();
    }
    if (row.expected.back() == kClosed) {
        EXPECT_FALSE(show.Timer1.enabled());
        EXPECT_EQ(Screen::mousePointer(), MousePointer::Default);
    } else {
        EXPECT_TRUE(show.Timer1.enabled());
    }
}

// The end of a pass takes a tick of its own. Three files repeating give 1, 2, 3, then 3 again as
// the pass ends, then 1. If the last file is gone, the third tick finds nothing more to load,
// empties the box and ends the pass at once, so the fourth shows 1. Flags other than 1 count as
// off; those rows use seven files, as a shuffle would match the list order only once in 5040.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlideShowTicks,
    ::testing::Values(
        TickCase{"OneFileOnce", 1, 0, 0, {}, {}, {1, kClosed}},
        // The end of a pass keeps the last picture; the next pass loads it again.
        TickCase{"OneFileRepeating", 1, 0, 1, {}, {}, {1, 1, 1, 1, 1}},
        TickCase{"ThreeFilesInListOrder", 3, 0, 0, {}, {}, {1, 2, 3, kClosed}},
        TickCase{"ThreeFilesRepeating", 3, 0, 1, {}, {}, {1, 2, 3, 3, 1, 2, 3, 3, 1}},
        TickCase{"RandomFlagTwoIsListOrder", 7, 2, 0, {}, {}, {1, 2, 3, 4, 5, 6, 7, kClosed}},
        TickCase{"RandomFlagMinusOneIsListOrder", 7, -1, 0, {}, {}, {1, 2, 3, 4, 5, 6, 7, kClosed}},
        TickCase{"RepeatFlagTwoIsOnePass", 2, 0, 2, {}, {}, {1, 2, kClosed}},
        TickCase{"RepeatFlagMinusOneIsOnePass", 2, 0, -1, {}, {}, {1, 2, kClosed}},
        TickCase{"EmptyListClosesAfterOneInterval", 0, 0, 0, {}, {}, {kClosed}},
        TickCase{"EmptyListRepeatingStaysBlack",
                 0,
                 0,
                 1,
                 {},
                 {},
                 {kBlackWindow, kBlackWindow, kBlackWindow}},
        TickCase{"DeletedMiddlePictureSkipped", 3, 0, 0, {2}, {}, {1, 3, kClosed}},
        // The first loadable picture of the pass still makes the box visible.
        TickCase{"DeletedFirstPictureSkipped", 3, 0, 0, {1}, {}, {2, 3, kClosed}},
        TickCase{"DeletedLastPictureEndsThePass", 3, 0, 0, {3}, {}, {1, 2, kClosed}},
        TickCase{"DeletedLastPictureRepeating", 3, 0, 1, {3}, {}, {1, 2, kEmptyBox, 1, 2}},
        TickCase{"EveryPictureDeleted", 2, 0, 0, {1, 2}, {}, {kClosed}},
        TickCase{"EveryPictureDeletedRepeating", 2, 0, 1, {1, 2}, {}, {kBlackWindow, kBlackWindow}},
        TickCase{"GarbledPictureSkipped", 3, 0, 0, {}, {2}, {1, 3, kClosed}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlideShowTest, RandomOrderShowsANewPermutationEveryPass)
{
    constexpr int kFiles = 10;
    startOn(kFiles);
    EnvFlags[1] = 1;
    EnvFlags[2] = 1;
    Form5 show;
    open(show);
    // The order of the first pass is built at set-up; its first picture is the preloaded one.
    EXPECT_EQ(heldPicture(show), SlideOrder[1]);

    std::vector<std::vector<int>> passes;
    for (int pass = 1; pass <= 3; ++pass) {
        const std::vector<int> order(SlideOrder.begin() + 1, SlideOrder.begin() + 1 + kFiles);
        std::vector<int> shown;
        for (int n = 1; n <= kFiles; ++n) {
            tick(show);
            shown.push_back(onShow(show));
        }
        EXPECT_EQ(shown, order) << "pass " << pass;
        EXPECT_EQ(std::set<int>(shown.begin(), shown.end()).size(), size_t(kFiles))
            << "pass " << pass;
        EXPECT_EQ(*std::min_element(shown.begin(), shown.end()), 1) << "pass " << pass;
        EXPECT_EQ(*std::max_element(shown.begin(), shown.end()), kFiles) << "pass " << pass;

        tick(show);
        EXPECT_EQ(onShow(show), shown.back()) << "the end of pass " << pass << " keeps its last";
        passes.push_back(shown);
    }
    // Equal orders of ten files by chance: 1 in 3.6 million.
    EXPECT_NE(passes[1], passes[0]);
    EXPECT_NE(passes[2], passes[1]);
}

// The places where a click can land: the bare form while the box is hidden, the picture itself,
// and the part of the box that the picture leaves empty.
enum class ClickTarget { BlackWindow, Picture, BesidePicture };

struct ClickCase {
    const char* name;
    int ticksBefore;
    ClickTarget target;
};

void PrintTo(const ClickCase& row, std::ostream* out)
{
    *out << row.name;
}

class SlideShowClicks : public SlideShowTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(SlideShowClicks, AClickEndsTheShowAtOnce)
{
    const ClickCase& row = GetParam();
    startOn(3, 16, 12);
    EnvFlags[2] = 1;
    Form5 show;
    open(show);
    for (int n = 0; n < row.ticksBefore; ++n)
        tick(show);
    DoEvents();

    switch (row.target) {
    case ClickTarget::BlackWindow:
        ASSERT_FALSE(show.Picture1.visible());
        QTest::mouseClick(show.clientArea(), Qt::LeftButton, {}, QPoint(300, 200));
        break;
    case ClickTarget::Picture:
        QTest::mouseClick(show.Picture1.widget(), Qt::LeftButton, {}, QPoint(4, 4));
        break;
    case ClickTarget::BesidePicture:
        QTest::mouseClick(show.Picture1.widget(), Qt::LeftButton, {}, QPoint(400, 300));
        break;
    }
    EXPECT_FALSE(show.visible());
    EXPECT_FALSE(show.Timer1.enabled());
    EXPECT_EQ(Screen::mousePointer(), MousePointer::Default);
    EXPECT_FALSE(form1->visible()) << "showing the main window again is the caller's part";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SlideShowClicks,
    ::testing::Values(ClickCase{"OnTheBlackWindow", 0, ClickTarget::BlackWindow},
                      ClickCase{"OnThePicture", 2, ClickTarget::Picture},
                      ClickCase{"BesideASmallPicture", 1, ClickTarget::BesidePicture}),
    [](const auto& info) { return std::string(info.param.name); });

// A tick that comes before its picture is ready changes nothing and stops the timer; the
// picture is shown when it is ready, the timer going again from then.
TEST_F(SlideShowTest, ATickBeforeItsPictureIsReadyWaitsForIt)
{
    startOn(3);
    Form5 show;
    open(show);
    HoldPicturePrefetchForTesting(true);
    show.Timer1_Timer();
    ASSERT_EQ(onShow(show), 1);

    show.Timer1_Timer();
    EXPECT_EQ(onShow(show), 1) << "the picture on show stays while the next is made ready";
    EXPECT_FALSE(show.Timer1.enabled()) << "no tick comes while one waits";

    HoldPicturePrefetchForTesting(false);
    FinishPicturePrefetchesForTesting();
    EXPECT_EQ(onShow(show), 2);
    EXPECT_EQ(show.SlideIndex, 2);
    EXPECT_TRUE(show.Timer1.enabled());
    tick(show);
    EXPECT_EQ(onShow(show), 3);
    tick(show);
    EXPECT_EQ(onShow(show), kClosed);
}

// A tick shows what was made ready during the interval, even if its file has gone since.
TEST_F(SlideShowTest, APictureMadeReadyIsShownEvenIfItsFileGoes)
{
    startOn(2);
    Form5 show;
    open(show);
    tick(show);
    fs::remove(picturePath(2));
    show.Timer1_Timer();
    EXPECT_EQ(onShow(show), 2);
}

// With the real timer: while the second picture is held back for several intervals (counted
// by a timer of the test with the same interval), one tick comes and waits, and none queues up
// behind it; once the picture is shown the show goes on one picture a tick, none skipped.
TEST_F(SlideShowTest, NoTickQueuesBehindASlowPicture)
{
    startOn(3);
    SlideShowTime = 1;
    SetSlideShowSecondForTesting(40);
    Form5 show;
    std::vector<int> afterTicks;
    show.Timer1.Tick = [&] {
        show.Timer1_Timer();
        afterTicks.push_back(onShow(show));
    };
    // The first picture is made ready with the timer stopped, so that no tick comes first.
    show.show();
    show.Timer1.setEnabled(false);
    FinishPicturePrefetchesForTesting();
    HoldPicturePrefetchForTesting(true);
    show.Timer1.setEnabled(true);
    QTimer intervals;
    int elapsed = 0;
    QObject::connect(&intervals, &QTimer::timeout, [&] { ++elapsed; });
    intervals.start(40);
    while (elapsed < 8)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(afterTicks, (std::vector<int>{1, 1})) << "the second tick waits; no other comes";

    HoldPicturePrefetchForTesting(false);
    FinishPicturePrefetchesForTesting();
    EXPECT_EQ(onShow(show), 2);
    EXPECT_EQ(afterTicks.size(), 2u) << "the interval starts again when the picture is shown";
    while (show.visible() && elapsed < 200)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(afterTicks, (std::vector<int>{1, 1, 3, kClosed}));
}

TEST_F(SlideShowTest, KeysDoNotEndTheShow)
{
    startOn(2);
    Form5 show;
    open(show);
    tick(show);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space, Qt::Key_Q}) {
        QTest::keyClick(show.widget(), key);
        QTest::keyClick(show.Picture1.widget(), key);
    }
    DoEvents();
    EXPECT_TRUE(show.visible());
    EXPECT_TRUE(show.Timer1.enabled());
    EXPECT_EQ(onShow(show), 1);
}

TEST_F(SlideShowTest, ClosingFromTheControlMenuTakesTheTimerAlong)
{
    startOn(2);
    EnvFlags[2] = 1;
    Form5 show;
    open(show);
    tick(show);
    show.widget()->close();
    DoEvents();
    EXPECT_FALSE(show.visible());
    EXPECT_FALSE(show.Timer1.enabled());
}

struct IntervalCase {
    const char* name;
    int32_t seconds;
    int32_t milliseconds;
};

void PrintTo(const IntervalCase& row, std::ostream* out)
{
    *out << row.name;
}

class SlideShowInterval : public SlideShowTest,
                          public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(SlideShowInterval, TheTimerGetsAnIntervalOfOneToSixtySeconds)
{
    const IntervalCase& row = GetParam();
    startOn(1);
    // Written straight to the global, so the limits LoadSettings applies are bypassed and the form
    // has to keep the range itself.
    SlideShowTime = row.seconds;
    Form5 show;
    show.show();
    EXPECT_EQ(show.Timer1.interval(), row.milliseconds);
    EXPECT_TRUE(show.Timer1.enabled());
}

// The limits must apply before the seconds are multiplied: INT32_MAX times 1000 does not fit into
// 32 bits. So 61 becomes 60 and then 60000 ms, and -5 becomes 1 and then 1000 ms.
INSTANTIATE_TEST_SUITE_P(
    Seconds, SlideShowInterval,
    ::testing::Values(IntervalCase{"Zero", 0, 1000}, IntervalCase{"MinusFive", -5, 1000},
                      IntervalCase{"Lowest", INT32_MIN, 1000}, IntervalCase{"One", 1, 1000},
                      IntervalCase{"ThirtyOne", 31, 31000}, IntervalCase{"Sixty", 60, 60000},
                      IntervalCase{"SixtyOne", 61, 60000},
                      IntervalCase{"NinetyNineThousand", 99999, 60000},
                      IntervalCase{"Highest", INT32_MAX, 60000}),
    [](const auto& info) { return std::string(info.param.name); });

struct DrawingCase {
    const char* name;
    int width, height;  // of the picture, pixels
};

void PrintTo(const DrawingCase& row, std::ostream* out)
{
    *out << row.name;
}

class SlideShowDrawing : public SlideShowTest, public ::testing::WithParamInterface<DrawingCase> {};

TEST_P(SlideShowDrawing, ThePictureStandsUnscaledAtTheTopLeftOnBlack)
{
    const DrawingCase& row = GetParam();
    constexpr uint32_t kQuadrants[4] = {0xC03020, 0x20C040, 0x3040D0, 0xE0E020};
    startOn(1);
    WriteQuadrantBmp(picturePath(1), row.width, row.height, kQuadrants);
    Form5 show;
    open(show);
    tick(show);
    DoEvents();

    const QImage client = show.clientArea()->grab().toImage();
    ASSERT_FALSE(client.isNull());
    const auto pixelAt = [&](int x, int y) { return uint32_t(client.pixel(x, y)) & 0xFFFFFF; };
    const int midX = row.width / 2;
    const int midY = row.height / 2;

    EXPECT_EQ(pixelAt(0, 0), kQuadrants[0]);
    EXPECT_EQ(pixelAt(midX - 1, midY - 1), kQuadrants[0]);
    EXPECT_EQ(pixelAt(midX, midY - 1), kQuadrants[1]);
    EXPECT_EQ(pixelAt(midX - 1, midY), kQuadrants[2]);
    EXPECT_EQ(pixelAt(midX, midY), kQuadrants[3]);
    const int lastX = std::min(row.width, client.width()) - 1;
    const int lastY = std::min(row.height, client.height()) - 1;
    EXPECT_EQ(pixelAt(lastX, lastY), kQuadrants[3]);
    if (row.width < client.width()) {
        EXPECT_EQ(pixelAt(row.width, 0), 0u) << "black right of the picture";
        EXPECT_EQ(pixelAt(client.width() - 1, client.height() - 1), 0u);
    }
    if (row.height < client.height()) {
        EXPECT_EQ(pixelAt(0, row.height), 0u) << "black below the picture";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SlideShowDrawing,
                         ::testing::Values(DrawingCase{"SmallerThanTheWindow", 40, 30},
                                           DrawingCase{"LargerThanTheWindow", 1500, 1100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlideShowTest, ThroughTheCommandAShowEndsAndTheMainWindowReturnsOnItsPage)
{
    startOn(30);
    SlideShowTime = 1;
    // A slide-show second of 2 ms makes 30 pictures and the closing tick take some 62 ms, without
    // changing the interval rules of the form.
    SetSlideShowSecondForTesting(2);
    form1->HScroll1.setValue(13);
    DoEvents();
    const int16_t pageTop = PageTop;
    const std::string firstLabel = form1->Lbl[0].caption();
    ASSERT_EQ(pageTop, 13);

    bool mainHiddenDuringShow = false;
    bool showWasUp = false;
    // A delay of 0 runs the lambda as soon as the show's event loop turns. It only records what it
    // sees; the checks follow when the command has returned.
    runShowThroughCommand(0, [&] {
        mainHiddenDuringShow = !form1->visible();
        showWasUp = slideShowWindow() != nullptr;
    });

    EXPECT_TRUE(showWasUp);
    EXPECT_TRUE(mainHiddenDuringShow);
    EXPECT_EQ(slideShowWindow(), nullptr);
    EXPECT_TRUE(form1->visible());
    // The main window is hidden during the show, so for a moment neither of the two is visible.
    // The program must not take that for its end.
    EXPECT_FALSE(ProgramEnded());
    EXPECT_EQ(PageTop, pageTop);
    EXPECT_EQ(form1->HScroll1.value(), 13);
    EXPECT_EQ(form1->Lbl[0].caption(), firstLabel);
    EXPECT_EQ(Screen::mousePointer(), MousePointer::Default);
}

enum class Ending { ClickInside, ControlMenu };

struct EndingCase {
    const char* name;
    Ending ending;
};

void PrintTo(const EndingCase& row, std::ostream* out)
{
    *out << row.name;
}

class SlideShowEnding : public SlideShowTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(SlideShowEnding, ARepeatingShowRunsUntilTheUserEndsIt)
{
    startOn(2);
    EnvFlags[2] = 1;
    SlideShowTime = 1;
    SetSlideShowSecondForTesting(2);

    bool showWasUp = false;
    // At 2 ms a tick, 300 ms leave room for up to 150 ticks. A pass over two pictures takes three,
    // so the show is many passes in when the user's action comes.
    runShowThroughCommand(300, [&] {
        QWidget* window = slideShowWindow();
        showWasUp = window != nullptr;
        // A show that has already gone leaves nothing to end. Returning here lets the check of
        // showWasUp report it instead of using a null window.
        if (window == nullptr)
            return;
        if (GetParam().ending == Ending::ClickInside)
            clickInsideShow(window);
        else
            window->close();
    });

    EXPECT_TRUE(showWasUp) << "a repeating show is still running after many passes";
    EXPECT_EQ(slideShowWindow(), nullptr);
    EXPECT_TRUE(form1->visible());
    EXPECT_FALSE(ProgramEnded());
}

INSTANTIATE_TEST_SUITE_P(Ways, SlideShowEnding,
                         ::testing::Values(EndingCase{"ByAClick", Ending::ClickInside},
                                           EndingCase{"FromTheControlMenu", Ending::ControlMenu}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
