// Work on a worker thread while the window's thread runs a loop of its own that leaves input
// alone: Qt keeps the input it excludes queued, in order, for the next loop that takes it.

#include "platform/forms/off_window_thread.h"

#include "platform/environment.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Waits {
    int depth = 0;  // loops of the window's thread waiting for work, one inside another
    std::vector<std::function<void()>> held;
};

Waits& waits()
{
    static Waits state;
    return state;
}

struct Hold {
    std::mutex mutex;
    std::condition_variable changed;
    bool on = false;
};

Hold& hold()
{
    static Hold state;
    return state;
}

bool onWindowThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

// For the program started by a test: work begins this long after it was handed over.
constexpr char kDelayVariable[] = "MURALO_TEST_OFF_WINDOW_WORK_DELAY_MS";

void waitWhileHeld()
{
    static const std::optional<std::chrono::milliseconds> delay =
        MillisecondsFromEnvironment(kDelayVariable);
    if (delay)
        std::this_thread::sleep_for(*delay);
    Hold& state = hold();
    std::unique_lock lock(state.mutex);
    state.changed.wait(lock, [&] { return !state.on; });
}

// What was held runs from the event loop, once the code that waited has gone on.
void releaseHeldActions()
{
    std::vector<std::function<void()>> actions = std::move(waits().held);
    waits().held.clear();
    for (std::function<void()>& action : actions)
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(action));
}

}  // namespace

// The loop is left by a call the worker queues as its last act, so that a worker that finishes
// before the loop starts is not missed.
void RunOffWindowThread(const std::function<void()>& work)
{
    if (!onWindowThread()) {
        work();
        return;
    }
    QEventLoop loop;
    std::exception_ptr failure;
    std::jthread worker;
    try {
        worker = std::jthread([&] {
            waitWhileHeld();
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        work();
        return;
    }
    ++waits().depth;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    --waits().depth;
    worker.join();
    if (waits().depth == 0)
        releaseHeldActions();
    if (failure)
        std::rethrow_exception(failure);
}

// The window's thread is in the loop above, which runs queued calls.
void OnWindowThread(const std::function<void()>& part)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || onWindowThread()) {
        part();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        application,
        [&] {
            try {
                part();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

bool HoldUntilOffWindowWorkDone(std::function<void()> action)
{
    if (waits().depth == 0)
        return false;
    waits().held.push_back(std::move(action));
    return true;
}

void HoldOffWindowWorkForTesting(bool on)
{
    Hold& state = hold();
    {
        std::lock_guard lock(state.mutex);
        state.on = on;
    }
    state.changed.notify_all();
}
