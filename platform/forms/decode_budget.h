#pragma once
// The memory the decodes of a page that hold more than their rows (a HEIC's, JPEG XL's or
// AVIF's library keeps its whole frame) may hold together, so that a page of such photos costs
// about one of them rather than one for every core.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class DecodeBudget {
public:
    explicit DecodeBudget(uint64_t bytes) : bytes_(bytes) {}
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    // Bytes of the budget held for one decode, given back when it ends.
    class Share {
    public:
        Share(Share&& other) noexcept;
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        Share& operator=(Share&&) = delete;
        ~Share();
        // Whether the decode holds the budget alone, being larger than all of it: nothing else
        // of the budget runs beside it, so it may take the page's threads.
        bool alone() const { return alone_; }

    private:
        friend class DecodeBudget;
        Share(DecodeBudget* budget, uint64_t bytes, bool alone)
            : budget_(budget), bytes_(bytes), alone_(alone)
        {
        }
        DecodeBudget* budget_;
        uint64_t bytes_;
        bool alone_;
    };

    // Waits until bytes fit beside what the other decodes hold; a decode larger than the whole
    // budget waits until nothing is held. 0 bytes are taken at once.
    Share take(uint64_t bytes);

private:
    void giveBack(uint64_t bytes);

    const uint64_t bytes_;
    std::mutex mutex_;
    std::condition_variable returned_;
    uint64_t held_ = 0;
};
