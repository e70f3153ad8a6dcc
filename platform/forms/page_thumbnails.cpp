// The page's worker threads and the thumbnails they compute. The threads are started as a page
// first needs them and kept, so that each reads its files through a read window of its own,
// mapped once, for its life. They are threads of our own, not a QThreadPool's: the first page's
// windows are written ahead by the threads known by number to read them, a batch takes only as
// many threads as its workers (the others keep their windows idle), and the calling thread
// computes thumbnails itself while it waits for the next slot; a QThreadPool chooses the thread
// of each task and ends idle ones, taking their windows with them.

#include "platform/forms/page_thumbnails.h"

#include "platform/dospath.h"
#include "platform/forms/decode_budget.h"
#include "platform/image/bmp_format.h"
#include "platform/image/decode_threads.h"
#include "platform/image/formats.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <stop_token>
#include <system_error>
#include <thread>

#include <malloc.h>
#include <sched.h>
#include <sys/stat.h>

namespace {

// Threads that run the tasks of one batch at a time with the caller, and wait for the next
// batch between pages.
class PageWorkers {
public:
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
                threads_.emplace_back([this, id, warm](std::stop_token stop) {
                    if (warm > 0)
                        PrepareReadWindow(warm);
                    work(stop, id);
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

    // The worker numbered id takes part in the batches that ask for more than id workers,
    // until the pool stops it.
    void work(std::stop_token stop, size_t id)
    {
        uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        while (wake_.wait(lock, stop, [&] { return task_ && batch_ != seen && id < limit_; })) {
            seen = batch_;
            while (next_ < count_)
                runNext(lock);
            if (completed_ == count_ && active_ == 0)
                done_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable_any wake_;  // wakes for a batch, or for the stop
    std::condition_variable done_;
    const std::function<void(size_t)>* task_ = nullptr;  // the batch running, if any
    size_t count_ = 0;
    size_t limit_ = 0;            // the workers that take part in this batch
    size_t next_ = 0;             // the next task to hand out
    size_t completed_ = 0;        // tasks finished in this batch
    std::vector<bool> finished_;  // which of them
    size_t awaited_ = kNone;      // the task the caller waits for
    int active_ = 0;              // workers inside the batch
    uint64_t batch_ = 0;
    // Last, so that the threads are stopped and joined before what they use goes.
    std::vector<std::jthread> threads_;
};

PageWorkers& pageWorkers()
{
    static PageWorkers workers;
    return workers;
}

int workerCount = -1;  // negative: DefaultPageWorkers()

// glibc raises its threshold for mapping a block of its own each time a mapped block is freed,
// so that later frames come from the heap of each worker's thread and stay there once freed: a
// page of HEIC photos decoded one after another on 15 workers held 1.5 GB, 15 frames, where
// one decode holds 145 MB. With the threshold fixed, every block beyond it is mapped and goes
// back to the system when freed.
void returnLargeBlocksWhenFreed()
{
    static const bool fixed = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
    (void)fixed;
}

// The workers of this page, whose read windows are sized for that many before any of them
// reads.
int pageWorkerCount()
{
    returnLargeBlocksWhenFreed();
    const int workers = workerCount < 0 ? DefaultPageWorkers() : workerCount;
    SetReadWindowBytes(PageWindowBytesFor(workers));
    return workers;
}

// The decodes of a page whose libraries hold a whole frame share this much: a page of them
// holds about what the largest holds alone, which then takes the page's threads for itself.
constexpr uint64_t kPageDecodeBytes = 16 << 20;

DecodeBudget& pageDecodeBudget()
{
    static DecodeBudget budget(kPageDecodeBytes);
    return budget;
}

// A file that cannot be loaded, or a thumbnail there is no memory for, leaves its slot
// without a picture.
SlotThumbnail thumbnailOf(const ThumbnailRequest& slot, int workers)
{
    SlotThumbnail thumbnail;
    try {
        thumbnail.picture = LoadPicture(slot.dosPath);
        if (!thumbnail.picture.isEmpty() && slot.target.width > 0 && slot.target.height > 0) {
            const DecodeBudget::Share share =
                pageDecodeBudget().take(thumbnail.picture.decodeBytes(slot.target));
            const DecodeThreads threads(share.alone() ? workers : 1);
            thumbnail.pixels = thumbnail.picture.stretched(slot.target);
        }
    } catch (const std::bad_alloc&) {
        thumbnail = SlotThumbnail();
    }
    return thumbnail;
}

}  // namespace

// Each slot's thumbnail is computed into a place of its own and handed over from there.
void ComputeThumbnails(const std::vector<ThumbnailRequest>& slots,
                       const std::function<void()>& meanwhile,
                       const std::function<void(size_t, SlotThumbnail&&)>& shown)
{
    std::vector<SlotThumbnail> thumbnails(slots.size());
    const int workers = pageWorkerCount();
    const auto compute = [&](size_t i) { thumbnails[i] = thumbnailOf(slots[i], workers); };
    const auto ready = [&](size_t i) { shown(i, std::move(thumbnails[i])); };
    pageWorkers().run(workers, slots.size(), compute, meanwhile, ready);
}

void FinishThumbnails()
{
    pageWorkers().finish();
}

// The workers of the first page start while the program's thread goes on to the pointer and
// the list: made at the page itself, each thread's first file waited for the others mapping
// and first writing their read windows (the first page took twice a later one's time). Only
// the windows the page's bitmaps will fill are written, and only as far as the largest of
// them, so that a page of small or other pictures holds no more than it would.
void PreparePageWorkers(const std::vector<std::string>& dosPaths)
{
    const int workers = pageWorkerCount();
    // The program's thread may take one of the files itself, with a window of its own.
    const PageWindows windows = PageWindowsFor(dosPaths);
    const size_t warmed = std::min(windows.count, dosPaths.empty() ? 0 : dosPaths.size() - 1);
    pageWorkers().prepare(workers, dosPaths.size(), warmed, windows.bytes);
}

// The cores this process may run on, at most 24.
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

void SetPageWorkers(int count)
{
    workerCount = count;
}

// Only bitmaps are read through the windows; a name that is no file fills none.
PageWindows PageWindowsFor(const std::vector<std::string>& dosPaths)
{
    PageWindows windows;
    uint64_t largest = 0;
    for (const std::string& path : dosPaths) {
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

size_t PageWindowBytesFor(int workers)
{
    const size_t each = kPageWindowsBytes / size_t(std::max(workers, 1));
    return std::clamp(each / kMinReadWindowBytes * kMinReadWindowBytes, kMinReadWindowBytes,
                      kMaxReadWindowBytes);
}
