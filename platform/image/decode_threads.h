#pragma once
// How many threads of its own a library may take for a decode made on this thread: one unless a
// caller that knows the machine is otherwise idle says more (the page's workers, for a decode
// they let run alone). Private to platform/.

#include <cstdint>
#include <functional>

// Within its scope, decodes made on this thread may take up to count threads (at least one).
class DecodeThreads {
public:
    explicit DecodeThreads(int count);
    ~DecodeThreads();
    DecodeThreads(const DecodeThreads&) = delete;
    DecodeThreads& operator=(const DecodeThreads&) = delete;

private:
    int before_;
};

// The threads a decode on this thread may take: 1 outside any DecodeThreads.
int DecodeThreadsHere();

// Runs work(i, thread) for every i from first to end - 1 on up to threads threads, this one
// among them (thread 0); each i once. Fewer threads where the system gives no more.
void RunOnThreads(int threads, uint32_t first, uint32_t end,
                  const std::function<void(uint32_t, int)>& work);
