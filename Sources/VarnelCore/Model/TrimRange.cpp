/*
 * Keeps a selection inside a duration by clamping, both when built and when either end moves.
 */
#include "VarnelCore/Model/TrimRange.h"

#include <algorithm>
#include <cmath>

namespace varnel {
namespace {

constexpr double kShortestSelection = 0.01;

}  // namespace

TrimRange::TrimRange(double duration, double start, double end) {
    duration_ = std::isfinite(duration) && duration >= 0 ? duration : 0;
    double minimum = minimumLength();
    start_ = std::isfinite(start) ? start : 0;
    // Leaves room for the shortest selection: with duration 10, a start of 12 becomes 9.99.
    start_ = std::min(std::max(start_, 0.0), std::max(duration_ - minimum, 0.0));
    end_ = std::isfinite(end) ? end : duration_;
    end_ = std::min(std::max(end_, start_ + minimum), duration_);
}

// A duration under 0.01 is its own minimum, so the selection then spans all of it.
double TrimRange::minimumLength() const { return std::min(duration_, kShortestSelection); }

void TrimRange::moveStart(double to) {
    if (!std::isfinite(to)) return;
    // The moving end stops short of the other one and never pushes it.
    start_ = std::min(std::max(to, 0.0), std::max(end_ - minimumLength(), 0.0));
}

void TrimRange::moveEnd(double to) {
    if (!std::isfinite(to)) return;
    end_ = std::min(std::max(to, start_ + minimumLength()), duration_);
}

}  // namespace varnel
