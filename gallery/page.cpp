#include "gallery/page.h"

#include "core/state.h"
#include "gallery/layout_table.h"
#include "platform/forms/color.h"
#include "platform/forms/picture.h"
#include "platform/forms/screen.h"
#include "platform/dospath.h"
#include "platform/image/bmp_format.h"
#include "platform/image/formats.h"
#include "platform/runtime.h"
#include "ui/form1.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/stat.h>

namespace {

// Threads that run the tasks of one batch at a time with the caller. They are started as a
// batch first needs them and wait for the next batch between pages; each reads its files
// through a read window of its own, kept for its life.
class PageWorkers {
public:
    ~PageWorkers()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    // Runs task(i) for every i below count on workers threads, the caller's among them.
    // Here, meanwhile runs once the other threads have started; then ready(i), in the order
    // of i, as soon as task(i) has finished, and between them this thread takes the next
    // task when the one to show next is still being computed. Returns when every one has
    // finished. With no other thread to be had, meanwhile runs, then the tasks, each
    // followed by its ready.
    void run(int workers, size_t count, const std::function<void(size_t)>& task,
             const std::function<void()>& meanwhile, const std::function<void(size_t)>& ready)
    {
        const size_t others = othersFor(workers, count);
        startThreads(others, 0, 0);
        if (threads_.empty() || others == 0) {
            meanwhile();
            for (size_t i = 0; i < count; ++i) {
                task(i);
                ready(i);
            }
            return;
        }
        std::unique_lock lock(mutex_);
        // A ready that runs a page of its own (a message box's event loop may) finds this
        // batch still at work: it is finished first.
        finishBatch(lock);
        task_ = &task;
        count_ = count;
        limit_ = std::min(others, threads_.size());
        next_ = 0;
        completed_ = 0;
        finished_.assign(count, false);
        const uint64_t batch = ++batch_;
        wake_.notify_all();
        lock.unlock();
        meanwhile();
        lock.lock();
        for (size_t shown = 0; shown < count;) {
            // Once another batch has begun, this one had finished before it.
            if (batch_ != batch || finished_[shown]) {
                lock.unlock();
                ready(shown++);
                lock.lock();
            } else if (next_ < count_) {
                runNext(lock);
            } else {
                awaited_ = shown;
                done_.wait(lock, [&] { return batch_ != batch || finished_[shown]; });
            }
        }
        if (batch_ == batch)
            finishBatch(lock);
    }

    // Starts the threads a batch of count tasks on workers threads will want, before it is
    // there; the first warmed of them map their read windows and write to them up to bytes.
    void prepare(int workers, size_t count, size_t warmed, size_t bytes)
    {
        startThreads(othersFor(workers, count), warmed, bytes);
    }

    // For a ready that must not run beside the workers: returns when the batch has finished.
    void finish()
    {
        std::unique_lock lock(mutex_);
        finishBatch(lock);
    }

private:
    static constexpr size_t kNone = size_t(-1);

    // The threads beside the caller's that count tasks on workers threads take.
    static size_t othersFor(int workers, size_t count)
    {
        return std::min(size_t(std::max(workers - 1, 0)), count);
    }

    // Starts threads until there are others, as many as the system gives; of those started
    // here, the ones numbered below warmed first write their read windows up to bytes.
    void startThreads(size_t others, size_t warmed, size_t bytes)
    {
        try {
            while (threads_.size() < others) {
                const size_t id = threads_.size();
                const size_t warm = id < warmed ? bytes : 0;
                threads_.emplace_back([this, id, warm] {
                    if (warm > 0)
                        PrepareReadWindow(warm);
                    work(id);
                });
            }
        } catch (const std::system_error&) {
        }
    }

    // Takes the next task of the batch and runs it without the lock.
    void runNext(std::unique_lock<std::mutex>& lock)
    {
        const size_t i = next_++;
        ++active_;
        lock.unlock();
        (*task_)(i);
        lock.lock();
        --active_;
        finished_[i] = true;
        ++completed_;
        // The caller is woken only for the task it waits for, not for every one.
        if (i == awaited_)
            done_.notify_one();
    }

    // Helps with the tasks left, then waits until the batch running, if any, has finished and
    // no worker is inside it.
    void finishBatch(std::unique_lock<std::mutex>& lock)
    {
        if (task_ == nullptr)
            return;
        awaited_ = kNone;
        while (next_ < count_)
            runNext(lock);
        done_.wait(lock, [this] { return completed_ == count_ && active_ == 0; });
        task_ = nullptr;
    }

    // The worker numbered id takes part in the batches that ask for more than id workers.
    void work(size_t id)
    {
        uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || (task_ && batch_ != seen && id < limit_); });
            if (stopping_)
                return;
            seen = batch_;
            while (next_ < count_)
                runNext(lock);
            if (completed_ == count_ && active_ == 0)
                done_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
    const std::function<void(size_t)>* task_ = nullptr;  // the batch running, if any
    size_t count_ = 0;
    size_t limit_ = 0;            // the workers that take part in this batch
    size_t next_ = 0;             // the next task to hand out
    size_t completed_ = 0;        // tasks finished in this batch
    std::vector<bool> finished_;  // which of them
    size_t awaited_ = kNone;      // the task the caller waits for
    int active_ = 0;              // workers inside the batch
    uint64_t batch_ = 0;
    bool stopping_ = false;
};

PageWorkers& pageWorkers()
{
    static PageWorkers workers;
    return workers;
}

int workerCount = -1;  // negative: DefaultPageWorkers()

// The workers of this page, whose read windows are sized for that many before any of them
// reads.
int pageWorkerCount()
{
    const int workers = workerCount < 0 ? DefaultPageWorkers() : workerCount;
    SetReadWindowBytes(PageWindowBytesFor(workers));
    return workers;
}

// The eleven drawing steps of one cell: panel, outline, picture border, then a two-line
// highlight along the top and left and a two-line shadow along the right and bottom, the
// shadow last where they meet.
void drawCell(Form1& f, int r, int c)
{
    const CellFrame cell = CellFrameOf(r, c);
    const int x0 = cell.x0, y0 = cell.y0, x1 = cell.x1, y1 = cell.y1;

    f.fillRect(x0, y0, x1, y1, PanelColor);
    f.rectangle(x0, y0, x1, y1, kBlack);
    f.rectangle(cell.borderX0, cell.borderY0, cell.borderX1, cell.borderY1, kBlack);
    f.line(x0 + 12, y0 + 14, x1 - 12, y0 + 14, kWhite);
    f.line(x0 + 12, y0 + 28, x1 - 24, y0 + 28, kWhite);
    f.line(x0 + 12, y0 + 14, x0 + 12, y1 - 14, kWhite);
    f.line(x0 + 24, y0 + 14, x0 + 24, y1 - 28, kWhite);
    f.line(x1 - 12, y0 + 14, x1 - 12, y1, ShadowColor);
    f.line(x1 - 24, y0 + 28, x1 - 24, y1 - 14, ShadowColor);
    f.line(x0 + 12, y1 - 14, x1, y1 - 14, ShadowColor);
    f.line(x0 + 24, y1 - 28, x1 - 12, y1 - 28, ShadowColor);
}

}  // namespace

// Only bitmaps are read through the windows; a name that is no file fills none.
PageWindows PageWindowsFor(const std::vector<std::string>& paths)
{
    PageWindows windows;
    uint64_t largest = 0;
    for (const std::string& path : paths) {
        if (!IsBitmapFileName(path))
            continue;
        const std::optional<std::string> file = ToLinuxPath(path);
        struct stat st;
        if (!file || stat(file->c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        ++windows.count;
        largest = std::max<uint64_t>(largest, uint64_t(st.st_size));
    }
    windows.bytes = size_t(std::min<uint64_t>(largest, ReadWindowBytes()));
    return windows;
}

// The workers of the first page start while the program's thread goes on to the pointer and
// the list: made at the page itself, each thread's first file waited for the others mapping
// and first writing their read windows (the first page took twice a later one's time). Only
// the windows the page's bitmaps will fill are written, and only as far as the largest of
// them, so that a page of small or other pictures holds no more than it would.
void PreparePageWorkers(const std::vector<std::string>& paths)
{
    const int workers = pageWorkerCount();
    // The program's thread may take one of the files itself, with a window of its own.
    const PageWindows windows = PageWindowsFor(paths);
    const size_t warmed = std::min(windows.count, paths.empty() ? 0 : paths.size() - 1);
    pageWorkers().prepare(workers, paths.size(), warmed, windows.bytes);
}

// Draws every cell frame of the layout, filled slot or not.
void DrawCellFrames()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridCols; ++c)
            drawCell(*form1, r, c);
    Screen::setMousePointer(MousePointer::Default);
}

// The slots of the layout; the others take the shape when a page shows them.
void ApplyThumbnailShape()
{
    const bool keepAspect = EnvFlags[EnvKeepAspect] == 1;
    for (int k = 0; k < GridCols * GridRows; ++k)
        form1->Img[k].setKeepAspect(keepAspect);
}

// Empties every slot of the page, then fills those that have a file; turning on the chosen
// file's option button applies it again. A file that cannot be loaded leaves its slot without
// a picture but with its name and number.
void ShowPage()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    Form1& f = *form1;
    const int slots = GridCols * GridRows;
    const int top = f.HScroll1.value();

    // The workers check the page's files and compute their thumbnails, each into its own
    // slot's pixels, at the size its control stretches to.
    struct Slot {
        int n = 0;
        std::string path;
        StretchTarget target;
        Picture picture;
        std::optional<Bitmap> pixels;
    };
    // The slots' pictures are emptied before the workers start, so that the previous page's
    // pixels are freed before the new thumbnails are made (and none is computed again in a new
    // shape); the rest of each slot is emptied while they work.
    for (int k = 0; k < slots; ++k)
        f.Img[k].setPicture(LoadPicture());
    ApplyThumbnailShape();
    std::vector<Slot> page;
    for (int k = 0; k < slots; ++k) {
        const int n = top + k;
        if (n < 1 || n > FileCount || FileCount == 0)
            continue;
        page.push_back(
            {n, DataPath + FileList[n], f.Img[k].stretchTarget(), Picture(), std::nullopt});
    }
    const auto empty = [&] {
        for (int k = 0; k < slots; ++k) {
            f.Opt[k].setCaption("");
            f.Opt[k].setEnabled(false);
            f.Opt[k].setValue(false);
            f.Lbl[k].setCaption("");
        }
        PageTop = top;
    };
    // Each slot is filled as soon as its thumbnail is there, in slot order, while the
    // workers compute the later ones.
    const auto compute = [&](size_t i) {
        Slot& slot = page[i];
        try {
            slot.picture = LoadPicture(slot.path);
            if (!slot.picture.isEmpty() && slot.target.width > 0 && slot.target.height > 0)
                slot.pixels = slot.picture.stretched(slot.target);
        } catch (const std::bad_alloc&) {
            slot.picture = Picture();
            slot.pixels.reset();
        }
    };
    const auto fill = [&](size_t i) {
        Slot& slot = page[i];
        const int n = slot.n;
        const int k = n - PageTop;
        f.Img[k].setStretchedPicture(slot.picture, std::move(slot.pixels));
        f.Opt[k].setCaption(FileList[n]);
        f.Opt[k].setEnabled(true);
        f.Lbl[k].setCaption(Str(n) + "/" + Str(FileCount));
        if (SelectedNo == n) {
            // Turning the button on applies the wallpaper, which may show a message and
            // run an event loop: the rest of the page is computed first, as it was when
            // the slots were filled only after every thumbnail.
            pageWorkers().finish();
            f.Opt[k].setValue(true);
        }
    };
    pageWorkers().run(pageWorkerCount(), page.size(), compute, empty, fill);
    Screen::setMousePointer(MousePointer::Default);
}

// The cores this process may run on (taskset narrows them), at most 24.
int DefaultPageWorkers()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    int cores = 0;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0)
        cores = CPU_COUNT(&cpus);
    if (cores <= 0)
        cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, 24);
}

size_t PageWindowBytesFor(int workers)
{
    const size_t each = kPageWindowsBytes / size_t(std::max(workers, 1));
    return std::clamp(each / kMinReadWindowBytes * kMinReadWindowBytes, kMinReadWindowBytes,
                      kMaxReadWindowBytes);
}

void SetPageWorkers(int count)
{
    workerCount = count;
}
