// One thread of the program's makes the pictures ready, one after another; the window's thread
// gets each through its event loop. Whether a job is forgotten is decided on the window's
// thread alone, where the job is handed over, so that no ready runs after its owner has gone.

#include "platform/forms/picture_prefetch.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <stop_token>
#include <thread>

struct PicturePrefetch::Job {
    std::vector<std::string> dosPaths;
    BoxTarget target;
    std::function<void(PreparedPicture&&)> ready;
    std::atomic<bool> forgotten{false};  // set on the window's thread; read by the worker too
    PreparedPicture result;
};

namespace {

using Job = PicturePrefetch::Job;

// The first file that loads and decodes; a picture there is no memory for counts as one that
// does not decode.
PreparedPicture prepare(const Job& job)
{
    PreparedPicture prepared;
    for (prepared.index = 0; prepared.index < job.dosPaths.size(); ++prepared.index) {
        if (job.forgotten)
            break;
        try {
            prepared.picture = LoadPicture(job.dosPaths[prepared.index]);
            if (!prepared.picture.isEmpty())
                prepared.pixels = prepared.picture.boxed(job.target);
        } catch (const std::bad_alloc&) {
            prepared.pixels.reset();
        }
        if (prepared.found())
            return prepared;
    }
    return {job.dosPaths.size(), Picture(), std::nullopt};
}

// On the window's thread.
int unfinishedJobs = 0;

void handOver(const std::shared_ptr<Job>& job)
{
    if (job->forgotten)
        return;
    job->forgotten = true;
    --unfinishedJobs;
    job->ready(std::move(job->result));
}

class PrefetchThread {
public:
    void add(std::shared_ptr<Job> job)
    {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
            if (!thread_.joinable())
                thread_ = std::jthread([this](std::stop_token stop) { work(stop); });
        }
        changed_.notify_all();
    }

    void hold(bool on)
    {
        {
            std::lock_guard lock(mutex_);
            held_ = on;
        }
        changed_.notify_all();
    }

private:
    void work(std::stop_token stop)
    {
        std::unique_lock lock(mutex_);
        while (changed_.wait(lock, stop, [this] { return !held_ && !jobs_.empty(); })) {
            std::shared_ptr<Job> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            if (!job->forgotten) {
                job->result = prepare(*job);
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [job] { handOver(job); }, Qt::QueuedConnection);
            }
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::shared_ptr<Job>> jobs_;
    bool held_ = false;
    // Last, so that the thread is stopped and joined before what it uses goes.
    std::jthread thread_;
};

PrefetchThread& prefetchThread()
{
    static PrefetchThread thread;
    return thread;
}

}  // namespace

PicturePrefetch::~PicturePrefetch()
{
    cancel();
}

// Without an application there is no loop to hand the picture over: it is made ready here.
void PicturePrefetch::start(std::vector<std::string> dosPaths, const BoxTarget& target,
                            std::function<void(PreparedPicture&&)> ready)
{
    cancel();
    auto job = std::make_shared<Job>();
    job->dosPaths = std::move(dosPaths);
    job->target = target;
    job->ready = std::move(ready);
    ++unfinishedJobs;
    job_ = job;
    if (QCoreApplication::instance() == nullptr) {
        job->result = prepare(*job);
        job_.reset();
        handOver(job);
        return;
    }
    // The owner learns of the hand-over before its ready runs, so that a ready may start the
    // next picture.
    std::function<void(PreparedPicture &&)> owned = std::move(job->ready);
    job->ready = [this, owned = std::move(owned)](PreparedPicture&& prepared) {
        job_.reset();
        owned(std::move(prepared));
    };
    prefetchThread().add(std::move(job));
}

void PicturePrefetch::cancel()
{
    if (!job_)
        return;
    if (!job_->forgotten.exchange(true))
        --unfinishedJobs;
    job_.reset();
}

void HoldPicturePrefetchForTesting(bool on)
{
    prefetchThread().hold(on);
}

void FinishPicturePrefetchesForTesting()
{
    while (unfinishedJobs > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
