/*
 * Gathers sorted id lists as runs and folds them together lazily. Adding merges just enough to
 * keep the run lengths falling steeply; reading merges the rest into one run, even through const
 * methods, as runs_ is mutable.
 */
#include "Canvas/SortedIDRuns.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tesselwick {

void SortedIDRuns::add(std::vector<UUID> ids) {
    if (ids.empty()) return;
    // With disjoint runs of 10 and 4, adding 3 merges 4 with 3, then 10 with 7, leaving one run of
    // 17.
    runs_.push_back(std::move(ids));
    while (runs_.size() >= 2 && runs_[runs_.size() - 2].size() < 2 * runs_.back().size()) mergeLastTwo();
}

const std::vector<UUID>& SortedIDRuns::ids() const {
    static const std::vector<UUID> none;
    while (runs_.size() >= 2) mergeLastTwo();
    return runs_.empty() ? none : runs_.front();
}

std::vector<UUID> SortedIDRuns::take() {
    // Leaves at most one run, so the front holds everything.
    ids();
    std::vector<UUID> taken = runs_.empty() ? std::vector<UUID>() : std::move(runs_.front());
    runs_.clear();
    return taken;
}

std::size_t SortedIDRuns::heldIDs() const {
    std::size_t held = 0;
    for (const auto& run : runs_) held += run.size();
    return held;
}

void SortedIDRuns::mergeLastTwo() const {
    std::vector<UUID> merged = united(runs_[runs_.size() - 2], runs_.back());
    runs_.pop_back();
    runs_.back() = std::move(merged);
}

std::vector<UUID> SortedIDRuns::united(const std::vector<UUID>& a, const std::vector<UUID>& b) {
    std::vector<UUID> result;
    result.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
    return result;
}

}  // namespace tesselwick
