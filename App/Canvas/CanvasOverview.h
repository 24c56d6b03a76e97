#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Canvas/OverviewGestureItems.h"
#include "Canvas/OverviewRepaints.h"
#include "Canvas/OverviewRenderer.h"

namespace tesselwick {

// Whether the canvas shows its board far out as one bitmap, whether that
// bitmap is stale, the scale it was asked for at, and the items live gesture
// steps moved since: those are drawn as layers over it until a newer one
// shows them.
class CanvasOverview {
public:
    CanvasOverview(std::shared_ptr<MainLoop> loop, std::shared_ptr<Workers> workers)
        : renderer_(std::make_shared<OverviewRenderer>(std::move(loop), std::move(workers))) {}

    bool isOn() const { return on_; }
    // Turns the mode on or off; false when it already was. A bitmap is wanted
    // each time it comes on.
    bool turn(bool on);

    bool isDirty() const { return dirty_; }
    void markDirty() { dirty_ = true; }
    // Whether a bitmap is to be asked for now: on, and stale.
    bool wantsRender() const { return on_ && dirty_; }
    // Marks the bitmap stale when it was asked for at a scale too far from `wanted`.
    void checkScale(double wanted);
    // Asks for a bitmap of the board as it is now, at `scale` device pixels a
    // board point; the request's generation.
    std::uint64_t render(OverviewRenderer::Snapshot snapshot, double scale, OverviewRenderer::Completion completion);
    // An empty board: nothing to draw, and nothing moving.
    void clear();

    const OverviewRenderer& renderer() const { return *renderer_; }
    std::uint64_t generation() const { return renderer_->generation; }

    const OverviewGestureItems& moving() const { return moving_; }
    // A live step changed `ids`: false, and nothing kept, when more than
    // `limit` items would be drawn as layers.
    bool addMoving(const IDSet& ids, const BoardDocument& document, std::size_t limit) {
        return moving_.add(ids, renderer_->generation, document, limit);
    }
    OverviewGestureItems& movingItems() { return moving_; }
    OverviewRepaints& repaints() { return repaints_; }
    const OverviewRepaints& repaints() const { return repaints_; }
    // Whether a step moved items since the last bitmap was asked for.
    bool movedSinceRender() const {
        return moving_.changedSince(renderer_->generation) || repaints_.changedSince(renderer_->generation);
    }
    // The bitmap asked for as `token` drew `frames`, covering `bounds` at
    // `scale` pixels a point: true when it shows items that were moving,
    // which then are no longer.
    bool shown(std::shared_ptr<const OverviewGestureItems::Frames> frames, std::uint64_t token, Rect bounds,
               double scale, QSize size) {
        shownBounds_ = bounds;
        shownScale_ = scale;
        shownSize_ = size;
        repaints_.shown(token);
        return moving_.shown(std::move(frames), token);
    }
    void forgetMoving() {
        moving_ = {};
        repaints_.clear();
    }
    // The board area the shown bitmap covers, its pixels a point and its size.
    const Rect& shownBounds() const { return shownBounds_; }
    double shownScale() const { return shownScale_; }
    QSize shownSize() const { return shownSize_; }

private:
    std::shared_ptr<OverviewRenderer> renderer_;
    bool on_ = false;
    bool dirty_ = true;
    double renderedScale_ = 0;
    OverviewGestureItems moving_;
    OverviewRepaints repaints_;
    Rect shownBounds_;
    double shownScale_ = 0;
    QSize shownSize_;
};

}  // namespace tesselwick
