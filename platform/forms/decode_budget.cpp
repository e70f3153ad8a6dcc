// The page's budget of decode memory.

#include "platform/forms/decode_budget.h"

DecodeBudget::Share::Share(Share&& other) noexcept
    : budget_(other.budget_), bytes_(other.bytes_), alone_(other.alone_)
{
    // The moved-from share gives nothing back, or its bytes would leave held_ twice.
    other.budget_ = nullptr;
}

DecodeBudget::Share::~Share()
{
    if (budget_ && bytes_ > 0)
        budget_->giveBack(bytes_);
}

DecodeBudget::Share DecodeBudget::take(uint64_t bytes)
{
    if (bytes == 0)
        return Share(this, 0, false);
    std::unique_lock lock(mutex_);
    // A request above the budget passes only through held_ == 0: with 100 budgeted, 150 waits
    // until nothing is held.
    returned_.wait(lock, [&] { return held_ == 0 || held_ + bytes <= bytes_; });
    held_ += bytes;
    return Share(this, bytes, bytes > bytes_);
}

void DecodeBudget::giveBack(uint64_t bytes)
{
    {
        const std::lock_guard lock(mutex_);
        held_ -= bytes;
    }
    // Waiters ask for different amounts: one woken alone might not fit while another would.
    returned_.notify_all();
}
