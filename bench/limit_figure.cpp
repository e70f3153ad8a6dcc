// A timer of no interval asks the main window's client area to repaint whenever the program's
// thread handles its events; the paints' times show how long it did not.

#include "bench/limit_figure.h"

#include "bench/program.h"
#include "bench/session.h"
#include "bench/timing.h"
#include "bench/wallpaper_figure.h"
#include "core/state.h"
#include "settings/wallpaper.h"
#include "ui/form1.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <stdexcept>

namespace {

// Event filter that stamps the arrival of each paint event, in nanoseconds, before the widget
// handles it; chooseWhilePainting turns the stamps into gaps.
class PaintTimes : public QObject {
public:
    std::vector<int64_t> times;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            times.push_back(MonotonicNanoseconds());
        // False passes the event on, so the widget still paints as usual.
        return false;
    }
};

struct LimitRound {
    double choice = 0;            // ms, ApplyWallpaper
    double longestUnpainted = 0;  // ms, the longest time between paints (or the start or end)
};

// Takes no picture: AddLimitRows sets the placement and SelectedPath beforehand. Throws when the
// choice is refused, so a refusal never counts as a fast round.
LimitRound chooseWhilePainting()
{
    QWidget* client = form1->clientArea();
    PaintTimes paints;
    client->installEventFilter(&paints);
    QTimer ask;
    // update() only schedules a paint, so both the timer and the paint need the event loop to run;
    // while ApplyWallpaper keeps the thread busy, no stamp is added.
    QObject::connect(&ask, &QTimer::timeout, client, [client] { client->update(); });
    ask.start(0);
    const int64_t start = MonotonicNanoseconds();
    ApplyWallpaper();
    const int64_t end = MonotonicNanoseconds();
    ask.stop();
    client->removeEventFilter(&paints);
    if (WallpaperApplied == 0)
        throw std::runtime_error("the wallpaper was refused");
    // The start counts as a paint and so does the end below, so a choice without any paint yields
    // its whole duration. With a start at 0 ms, paints at 30 and 50 and an end at 120, the gaps
    // are 30, 20 and 70, giving 70.
    int64_t last = start, longest = 0;
    for (int64_t at : paints.times) {
        longest = std::max(longest, at - last);
        last = at;
    }
    longest = std::max(longest, end - last);
    return {double(end - start) / 1e6, double(longest) / 1e6};
}

}  // namespace

void AddLimitRows(Table& table, const std::vector<LimitPicture>& pictures,
                  const std::string& windowsDirectory, int rounds)
{
    const BenchDesktop desktop;
    if (!desktop.usable())
        return;
    WritePlacement(windowsDirectory, Placed::Filled);
    for (const LimitPicture& picture : pictures) {
        Progress("near the limit: " + picture.label);
        // Set once per picture, since every round repeats the same choice.
        SelectedPath = DosPathOf(picture.path);
        std::vector<double> choices, unpainted;
        for (int round = 0; round < rounds; ++round) {
            const LimitRound measured = chooseWhilePainting();
            choices.push_back(measured.choice);
            unpainted.push_back(measured.longestUnpainted);
        }
        ExpectNoMessageShown();
        table.addRow({"choosing " + picture.label +
                          " filled: the longest the main window went unpainted, median / most "
                          "of the rounds (the choice's time in the floor column)",
                      MedianMost(unpainted, Milliseconds), MinMedian(choices, Milliseconds), "–",
                      "≤ 100 ms"});
    }
}
