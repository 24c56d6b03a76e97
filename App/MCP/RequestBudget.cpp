#include "MCP/RequestBudget.h"

#include <malloc.h>

#include <utility>

namespace tesselwick {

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

void RequestBudget::Hold::release() {
    const std::size_t held = bytes_;
    resize(0);
    if (held >= kLargeRequest) malloc_trim(0);
}

bool RequestBudget::take(std::size_t bytes) {
    std::size_t current = held_.load();
    do {
        if (bytes > limit_ - current) return false;
    } while (!held_.compare_exchange_weak(current, current + bytes));
    return true;
}

void RequestBudget::giveBack(std::size_t bytes) {
    held_ -= bytes;
}

}  // namespace tesselwick
