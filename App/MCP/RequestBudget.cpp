#include "MCP/RequestBudget.h"

#include <malloc.h>

#include <mutex>
#include <utility>

namespace tesselwick {

namespace {

// By default the allocator raises its thresholds after each large block, so a
// freed answer of many megabytes is kept for reuse, in a worker's arena where
// trimming can't reach it. A fixed threshold maps blocks from 1 MiB on of their
// own, returned when freed. Arenas keep up to kKeptFree free at their top, so
// that answers of some hundred kilobytes don't map and fault fresh pages each
// time; releasing a large hold trims them all.
constexpr int kKeptFree = 32 << 20;

void giveBackLargeBlocks() {
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(RequestBudget::kLargeRequest));
        mallopt(M_TRIM_THRESHOLD, kKeptFree);
    });
}

}  // namespace

RequestBudget::RequestBudget(std::size_t limit) : limit_(limit) { giveBackLargeBlocks(); }

RequestBudget::Hold::Hold(Hold&& other) noexcept
    : budget_(std::move(other.budget_)), bytes_(std::exchange(other.bytes_, 0)) {}

RequestBudget::Hold& RequestBudget::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        release();
        budget_ = std::move(other.budget_);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

bool RequestBudget::Hold::resize(std::size_t bytes) {
    if (!budget_) return true;
    if (bytes > bytes_ && !budget_->take(bytes - bytes_)) return false;
    if (bytes < bytes_) budget_->giveBack(bytes_ - bytes);
    bytes_ = bytes;
    return true;
}

void RequestBudget::Hold::force(std::size_t bytes) {
    if (resize(bytes)) return;
    budget_->held_ += bytes - bytes_;
    bytes_ = bytes;
}

void RequestBudget::Hold::release() {
    const std::size_t held = bytes_;
    resize(0);
    freed(held);
}

void RequestBudget::freed(std::size_t bytes) {
    if (bytes >= kLargeRequest) malloc_trim(0);
}

bool RequestBudget::take(std::size_t bytes) {
    std::size_t current = held_.load();
    do {
        if (current > limit_ || bytes > limit_ - current) return false;
    } while (!held_.compare_exchange_weak(current, current + bytes));
    return true;
}

void RequestBudget::giveBack(std::size_t bytes) {
    held_ -= bytes;
}

}  // namespace tesselwick
