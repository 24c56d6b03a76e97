/*
 * Tracks when the overview bitmap is stale: turning the mode on or drifting in scale marks it, and
 * asking for a render clears the mark.
 */
#include "Canvas/CanvasOverview.h"

#include <algorithm>
#include <cmath>

namespace tesselwick {

bool CanvasOverview::turn(bool on) {
    if (on == on_) return false;
    on_ = on;
    if (on_) dirty_ = true;
    return true;
}

void CanvasOverview::checkScale(double wanted) {
    // The limit is a factor of about 1.5 either way: from 1 to 2 is a log2 distance of 1, so
    // stale. The floor keeps the logarithm finite before the first render, when the scale is 0.
    if (std::abs(std::log2(std::max(renderedScale_, 0.000001) / wanted)) > 0.6) dirty_ = true;
}

std::uint64_t CanvasOverview::render(OverviewRenderer::Snapshot snapshot, double scale,
                                     OverviewRenderer::Completion completion) {
    dirty_ = false;
    renderedScale_ = scale;
    renderer_->render(std::move(snapshot), std::max(scale, 0.02), std::move(completion));
    return renderer_->generation;
}

void CanvasOverview::clear() {
    dirty_ = false;
    moving_ = {};
    repaints_.clear();
}

}  // namespace tesselwick
