// One page of thumbnails, by the program and by its peers, each beside the floor.

#include "bench/page_figures.h"

// Before Qt, whose "signals" macro would rewrite GLib's headers.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "bench/process.h"
#include "bench/program.h"
#include "gallery/page.h"
#include "platform/forms/application.h"
#include "ui/form1.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>

#include <spng.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr size_t kFloorPiece = 1024 * 1024;

struct Thumbnail {
    int width;
    int height;
};

// The size the page's first control computes its thumbnail at, in pixels.
Thumbnail thumbnailSize()
{
    return {form1->Img[0].stretchedWidth(), form1->Img[0].stretchedHeight()};
}

// The plain way: decode to full size, then scale smoothly to the control's size.
void plainThumbnail(const std::string& path, Thumbnail size)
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
void scaledReaderThumbnail(const std::string& path, Thumbnail size)
{
    QImageReader reader(QString::fromStdString(path));
    reader.setScaledSize(QSize(size.width, size.height));
    const QImage small = reader.read();
    if (small.width() != size.width)
        throw std::runtime_error("Qt cannot read " + path + " scaled");
}

void gdkThumbnail(const std::string& path, Thumbnail size)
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
                                      const std::string& output, Thumbnail size)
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
                                       const std::string& output, Thumbnail size)
{
    std::vector<std::string> argv = {
        vips, "--size", std::to_string(size.width) + "x" + std::to_string(size.height) + "!", "-o",
        output + "/%s.v"};
    argv.insert(argv.end(), files.begin(), files.end());
    return argv;
}

// A program's time on the page less its time on 24 one-pixel pictures, round by round: what
// it spends on the pictures rather than on starting.
Paired programFigure(
    const std::function<std::vector<std::string>(const std::vector<std::string>&)>& argv,
    const PageRun& run)
{
    const std::vector<std::string> page = argv(run.files), tiny = argv(run.tiny);
    const auto runIt = [](const std::vector<std::string>& a) {
        if (!RunQuietly(a))
            throw std::runtime_error(a[0] + " failed");
    };
    std::vector<double> start;
    Paired paired = RunPaired([&] { RunFloor(run); },
                              [&] {
                                  start.push_back(TimeOnce([&] { runIt(tiny); }));
                                  runIt(page);
                              },
                              run.peerRounds, false);
    // The timed call ran the start-up pictures first; their time comes off twice: once as
    // the part of the call it is, once as the start-up the page run also paid.
    for (size_t i = 0; i < paired.times.size(); ++i)
        paired.times[i] -= 2 * start[i];
    return paired;
}

// Marks the paint of one widget.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// The middle of the scroll bar's trough right of the thumb.
QPoint troughPoint(QScrollBar* bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    const QRect page = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                    QStyle::SC_ScrollBarAddPage, bar);
    return page.center();
}

}  // namespace

// One core's read of the files, the least any thumbnailer must do.
void ReadFloor(const std::vector<std::string>& files)
{
    static char* buffer = static_cast<char*>(std::aligned_alloc(4096, kFloorPiece));
    for (const std::string& path : files) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw std::runtime_error("cannot read " + path);
        while (::read(fd, buffer, kFloorPiece) > 0) {
        }
        ::close(fd);
    }
}

// The least a PNG thumbnailer must do: each file read whole into memory (1 MiB read() calls)
// and decoded by libspng into one reused buffer of RGBA8, the output the program asks of it,
// on one core.
static void decodePngFloor(const std::vector<std::string>& files)
{
    static std::vector<unsigned char> file, pixels;
    for (const std::string& path : files) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw std::runtime_error("cannot read " + path);
        file.clear();
        size_t have = 0;
        for (;;) {
            file.resize(have + kFloorPiece);
            const ssize_t n = ::read(fd, file.data() + have, kFloorPiece);
            if (n <= 0)
                break;
            have += size_t(n);
        }
        ::close(fd);
        spng_ctx* ctx = spng_ctx_new(0);
        size_t length = 0;
        bool decoded = ctx && spng_set_png_buffer(ctx, file.data(), have) == 0 &&
            spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &length) == 0;
        if (decoded) {
            pixels.resize(length);
            decoded = spng_decode_image(ctx, pixels.data(), length, SPNG_FMT_RGBA8, 0) == 0;
        }
        spng_ctx_free(ctx);
        if (!decoded)
            throw std::runtime_error("libspng cannot decode " + path);
    }
    asm volatile("" : : "r"(pixels.data()) : "memory");
}

// A run-length file's least work past the read: its decoded rows' bytes written once.
void RunFloor(const PageRun& run)
{
    if (run.pngFloor) {
        decodePngFloor(run.files);
        return;
    }
    ReadFloor(run.files);
    if (run.floorRows.width == 0)
        return;
    static std::vector<unsigned char> row;
    row.resize(size_t(run.floorRows.width));
    for (size_t f = 0; f < run.files.size(); ++f)
        for (int y = 0; y < run.floorRows.height; ++y)
            std::memset(row.data(), int(y + f), row.size());
    asm volatile("" : : "r"(row.data()) : "memory");
}

// The program shows the directory first, so that every round reloads the same page.
PageFigures MeasurePage(const PageRun& run)
{
    ShowDirectory(run.directory, run.allPictures);
    const Thumbnail size = thumbnailSize();
    const auto floor = [&] { RunFloor(run); };
    PageFigures figures;
    figures.page = RunPaired(
        floor, [] { ShowPage(); }, run.rounds);
    DoEvents();
    if (!run.peers)
        return figures;
    const auto each = [&](void (*thumbnail)(const std::string&, Thumbnail)) {
        return [&run, size, thumbnail] {
            for (const std::string& path : run.files)
                thumbnail(path, size);
        };
    };
    figures.qt = RunPaired(floor, each(plainThumbnail), run.peerRounds, false);
    figures.qtScaled = RunPaired(floor, each(scaledReaderThumbnail), run.peerRounds, false);
    figures.gdk = RunPaired(floor, each(gdkThumbnail), run.peerRounds, false);
    if (const std::optional<std::string> feh = FindProgram("feh"))
        figures.feh = programFigure(
            [&](const std::vector<std::string>& f) {
                return fehArguments(*feh, f, run.output, size);
            },
            run);
    if (const std::optional<std::string> vips = FindProgram("vipsthumbnail"))
        figures.vips = programFigure(
            [&](const std::vector<std::string>& f) {
                return vipsArguments(*vips, f, run.output, size);
            },
            run);
    return figures;
}

// A press and a release on the trough: the program pages on in the press, and the window is
// painted when the events are processed; the time ends when they all are.
Paired MeasureClickToPainted(const std::string& directory, const std::vector<std::string>& files,
                             int rounds)
{
    ShowDirectory(directory);
    auto* bar = static_cast<QScrollBar*>(form1->HScroll1.widget());
    QWidget* last = form1->Img[GridCols * GridRows - 1].widget();
    PaintWatch watch;
    last->installEventFilter(&watch);
    const auto click = [&] {
        if (bar->value() + 2 * bar->pageStep() > bar->maximum()) {
            bar->setValue(bar->minimum());
            DoEvents();
        }
        const QPoint at = troughPoint(bar);
        const QPointF global = bar->mapToGlobal(QPointF(at));
        watch.painted = false;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
        while (!watch.painted)
            QApplication::processEvents(QEventLoop::AllEvents);
        QApplication::processEvents(QEventLoop::AllEvents);
    };
    const int before = bar->value();
    click();
    if (bar->value() == before)
        throw std::runtime_error("a press on the trough did not page on");
    Paired paired = RunPaired([&] { ReadFloor(files); }, click, rounds);
    last->removeEventFilter(&watch);
    return paired;
}
