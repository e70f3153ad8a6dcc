// One page of thumbnails, by the program and by its peers, each beside the floor.

#include "bench/page_figures.h"

#include "bench/program.h"
#include "gallery/page.h"
#include "platform/forms/page_thumbnails.h"
#include "platform/forms/application.h"
#include "ui/form1.h"

#include <QApplication>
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

// The size the page's first control computes its thumbnail at, in pixels.
ThumbnailSize thumbnailSize()
{
    return {form1->Img[0].stretchedWidth(), form1->Img[0].stretchedHeight()};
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

// One file read whole in 1 MiB read() calls into the thread's page-aligned buffer.
static void readFile(const std::string& path)
{
    thread_local char* const buffer = static_cast<char*>(std::aligned_alloc(4096, kFloorPiece));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot read " + path);
    while (::read(fd, buffer, kFloorPiece) > 0) {
    }
    ::close(fd);
}

// One core's read of the files, the least any thumbnailer must do.
void ReadFloor(const std::vector<std::string>& files)
{
    for (const std::string& path : files)
        readFile(path);
}

// Read in 1 MiB read() calls, decoded by libspng into buffers each thread reuses.
void DecodePngFloor(const std::string& path)
{
    thread_local std::vector<unsigned char> file, pixels;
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
    asm volatile("" : : "r"(pixels.data()) : "memory");
}

// A run-length file's least work: the read, then its decoded rows' bytes written once.
static void readAndWriteRows(const std::string& path, PageRun::Rows rows, int seed)
{
    readFile(path);
    thread_local std::vector<unsigned char> row;
    row.resize(size_t(rows.width));
    for (int y = 0; y < rows.height; ++y)
        std::memset(row.data(), y + seed, row.size());
    asm volatile("" : : "r"(row.data()) : "memory");
}

bool FloorIsDecode(const PageRun& run)
{
    return run.pngFloor || run.floorRows.width > 0;
}

void RunFloor(const PageRun& run, int threads)
{
    if (!FloorIsDecode(run)) {
        ReadFloor(run.files);
        return;
    }
    EachFileOn(threads, run.files, [&run](const std::string& path) {
        if (run.pngFloor)
            DecodePngFloor(path);
        else
            readAndWriteRows(path, run.floorRows, int(path.size()));
    });
}

// The program shows the directory first, so that every round reloads the same page. The page
// on its workers, then on the program's thread alone, then the peers, each beside its floor.
PageFigures MeasurePage(const PageRun& run)
{
    ShowDirectory(run.directory, run.allPictures);
    const int threads = DefaultPageWorkers();
    PageFigures figures;
    figures.page = RunPaired([&] { RunFloor(run, threads); }, [] { ShowPage(); }, run.rounds);
    DoEvents();
    if (run.alone) {
        SetPageWorkers(0);
        figures.alone = RunPaired([&] { RunFloor(run, 1); }, [] { ShowPage(); }, run.peerRounds);
        SetPageWorkers(-1);
        DoEvents();
    }
    if (!run.peers)
        return figures;
    PeerRun peers;
    peers.files = run.files;
    peers.tiny = run.tiny;
    peers.output = run.output;
    peers.size = thumbnailSize();
    peers.threads = threads;
    peers.rounds = run.peerRounds;
    peers.floor = [&run](int on) { RunFloor(run, on); };
    figures.peers = MeasurePeers(peers);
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
