#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tesselwick {

// The request and answer bytes that all connections hold together, against
// one limit: a request or an answer that would pass it is refused instead of
// buffered. Only Hold::force passes it, for memory in use regardless; its
// callers bound how far (MCPConnection). The allocator keeps large freed
// blocks for reuse, so releasing a large hold also returns the free memory to
// the system. Any thread.
class RequestBudget {
public:
    static constexpr std::size_t kDefaultLimit = std::size_t{64} << 20;
    // From this size on, releasing a request's hold trims the heap.
    static constexpr std::size_t kLargeRequest = std::size_t{1} << 20;

    // What one request holds; given back when released or destroyed.
    class Hold {
    public:
        Hold() = default;
        explicit Hold(std::shared_ptr<RequestBudget> budget) : budget_(std::move(budget)) {}
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        ~Hold() { release(); }

        // Holds `bytes` in all from now on; false, holding as before, when
        // growing needs more room than the budget has left.
        bool resize(std::size_t bytes);
        // Holds `bytes` in all even past the limit: for memory in use
        // regardless, so that others find that much less room.
        void force(std::size_t bytes);
        // Gives every byte back, once the request's memory is freed: after
        // a large request the heap is trimmed.
        void release();
        std::size_t bytes() const { return bytes_; }
        // The budget's limit; none without a budget.
        std::size_t limit() const { return budget_ ? budget_->limit_ : SIZE_MAX; }

    private:
        std::shared_ptr<RequestBudget> budget_;
        std::size_t bytes_ = 0;
    };

    // Also makes the allocator give large blocks back as they are freed (once per process).
    explicit RequestBudget(std::size_t limit = kDefaultLimit);

    // Returns free memory to the system after `bytes` were freed, when that was much.
    static void freed(std::size_t bytes);

    std::size_t held() const { return held_.load(); }
    std::size_t limit() const { return limit_; }

private:
    bool take(std::size_t bytes);
    void giveBack(std::size_t bytes);

    const std::size_t limit_;
    std::atomic<std::size_t> held_{0};
};

}  // namespace tesselwick
