// The program's peers on a page's files, on the page's threads and on one, beside the floor.

#include "bench/peer_figures.h"

// Before Qt, whose "signals" macro would rewrite GLib's headers.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "bench/process.h"

#include <QImage>
#include <QImageReader>
#include <QThreadPool>

#include <exception>
#include <mutex>
#include <stdexcept>

namespace {

// The plain way: decode to full size, then scale smoothly to the control's size.
void plainThumbnail(const std::string& path, ThumbnailSize size)
{
    QImageReader reader(QString::fromStdString(path));
    const QImage full = reader.read();
    if (full.isNull())
        throw std::runtime_error("Qt cannot read " + path);
    const QImage small =
        full.scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (small.width() != size.width)
        throw std::runtime_error("Qt's scale failed for " + path);
}

// The reader asked for the size itself, which a format may decode straight into.
void scaledReaderThumbnail(const std::string& path, ThumbnailSize size)
{
    QImageReader reader(QString::fromStdString(path));
    reader.setScaledSize(QSize(size.width, size.height));
    const QImage small = reader.read();
    if (small.width() != size.width)
        throw std::runtime_error("Qt cannot read " + path + " scaled");
}

void gdkThumbnail(const std::string& path, ThumbnailSize size)
{
    GError* error = nullptr;
    GdkPixbuf* small =
        gdk_pixbuf_new_from_file_at_scale(path.c_str(), size.width, size.height, FALSE, &error);
    if (!small) {
        const std::string why = error ? error->message : "no reason";
        g_clear_error(&error);
        throw std::runtime_error("GdkPixbuf cannot read " + path + ": " + why);
    }
    g_object_unref(small);
}

// feh's montage of thumbnails at the control's size, written to a file and not shown.
std::vector<std::string> fehArguments(const std::string& feh, const std::vector<std::string>& files,
                                      const std::string& output, ThumbnailSize size)
{
    std::vector<std::string> argv = {feh,
                                     "--thumbnails",
                                     "--output-only",
                                     output + "/feh.png",
                                     "--thumb-width",
                                     std::to_string(size.width),
                                     "--thumb-height",
                                     std::to_string(size.height),
                                     "--ignore-aspect",
                                     "--index-info",
                                     "",
                                     "--limit-width",
                                     std::to_string(size.width * 6)};
    argv.insert(argv.end(), files.begin(), files.end());
    return argv;
}

// vipsthumbnail, all files in one invocation, each shrunk on load to the control's size.
std::vector<std::string> vipsArguments(const std::string& vips,
                                       const std::vector<std::string>& files,
                                       const std::string& output, ThumbnailSize size)
{
    std::vector<std::string> argv = {
        vips, "--size", std::to_string(size.width) + "x" + std::to_string(size.height) + "!", "-o",
        output + "/%s.v"};
    argv.insert(argv.end(), files.begin(), files.end());
    return argv;
}

using Arguments = std::function<std::vector<std::string>(const std::vector<std::string>&)>;

// A program's time on the page less its time on 24 one-pixel pictures, round by round: what
// it spends on the pictures rather than on starting. Beside the floor on floorThreads.
Paired programFigure(const Arguments& argv, const EnvironmentChanges& env, const PeerRun& run,
                     int floorThreads)
{
    const std::vector<std::string> page = argv(run.files), tiny = argv(run.tiny);
    const auto runIt = [&env](const std::vector<std::string>& a) {
        if (!RunQuietly(a, env))
            throw std::runtime_error(a[0] + " failed");
    };
    std::vector<double> start;
    Paired paired = RunPaired([&] { run.floor(floorThreads); },
                              [&] {
                                  start.push_back(TimeOnce([&] { runIt(tiny); }));
                                  runIt(page);
                              },
                              run.rounds, false);
    // The timed call ran the start-up pictures first; their time comes off twice: once as
    // the part of the call it is, once as the start-up the page run also paid.
    for (size_t i = 0; i < paired.times.size(); ++i)
        paired.times[i] -= 2 * start[i];
    return paired;
}

// An in-process peer on the page's threads, each beside the floor on as many, then on one.
PeerPair inProcess(void (*thumbnail)(const std::string&, ThumbnailSize), const PeerRun& run)
{
    const auto on = [&](int threads) {
        return RunPaired([&] { run.floor(threads); },
                         [&] {
                             EachFileOn(threads, run.files, [&](const std::string& path) {
                                 thumbnail(path, run.size);
                             });
                         },
                         run.rounds, false);
    };
    return {on(run.threads), on(1)};
}

}  // namespace

// One pool for every peer, its threads kept between rounds as the page's workers are.
void EachFileOn(int threads, const std::vector<std::string>& files,
                const std::function<void(const std::string&)>& work)
{
    if (threads <= 1) {
        for (const std::string& file : files)
            work(file);
        return;
    }
    static QThreadPool pool;
    pool.setExpiryTimeout(-1);
    pool.setMaxThreadCount(threads);
    std::exception_ptr failed;
    std::mutex lock;
    for (const std::string& file : files)
        pool.start([&, file] {
            try {
                work(file);
            } catch (...) {
                const std::lock_guard hold(lock);
                failed = std::current_exception();
            }
        });
    pool.waitForDone();
    if (failed)
        std::rethrow_exception(failed);
}

PeerFigures MeasurePeers(const PeerRun& run)
{
    PeerFigures figures{inProcess(plainThumbnail, run), inProcess(scaledReaderThumbnail, run),
                        inProcess(gdkThumbnail, run), std::nullopt, std::nullopt};
    if (const std::optional<std::string> feh = FindProgram("feh"))
        figures.feh = programFigure(
            [&](const std::vector<std::string>& f) {
                return fehArguments(*feh, f, run.output, run.size);
            },
            {}, run, 1);
    if (const std::optional<std::string> vips = FindProgram("vipsthumbnail")) {
        const Arguments argv = [&](const std::vector<std::string>& f) {
            return vipsArguments(*vips, f, run.output, run.size);
        };
        const auto on = [&](int threads) {
            return programFigure(argv, {{"VIPS_CONCURRENCY", std::to_string(threads)}}, run,
                                 threads);
        };
        figures.vips = PeerPair{on(run.threads), on(1)};
    }
    return figures;
}
