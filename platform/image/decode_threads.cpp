// The threads a decode may take, set for a scope of the calling thread, and the runs of work on
// them.

#include "platform/image/decode_threads.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {

thread_local int threadsHere = 1;

}  // namespace

DecodeThreads::DecodeThreads(int count) : before_(threadsHere)
{
    threadsHere = std::max(count, 1);
}

DecodeThreads::~DecodeThreads()
{
    threadsHere = before_;
}

int DecodeThreadsHere()
{
    return threadsHere;
}

// Each thread takes the next i until none is left; a thread the system refuses leaves its share
// to the others.
void RunOnThreads(int threads, uint32_t first, uint32_t end,
                  const std::function<void(uint32_t, int)>& work)
{
    std::atomic<uint32_t> next{first};
    const auto take = [&](int thread) {
        for (uint32_t i = next++; i < end; i = next++)
            work(i, thread);
    };
    const uint32_t count = end > first ? end - first : 0;
    std::vector<std::jthread> others;
    try {
        for (int t = 1; t < threads && uint32_t(t) < count; ++t)
            others.emplace_back(take, t);
    } catch (const std::system_error&) {
    }
    take(0);
}
