/*
 * Fills collapsed groups with tiles of their files and keeps the balls turning. populateBall()
 * takes the members, sets what images are at hand and requests the rest, then renders once and
 * refreshes the spin. updateBallSpin() tells spin_ which layers to track and whether to pause;
 * while it runs, a display link calls stepBalls(). Still renders and display link steps both get
 * their angle from ballAngle(), so they agree.
 */
#include <QHideEvent>
#include <algorithm>

#include "Canvas/BallGeometry.h"
#include "Canvas/CanvasView.h"
#include "Canvas/IconImage.h"
#include "Canvas/QuietTransaction.h"
#include "Layers/LayerClock.h"
#include "System/PixelImageQt.h"

namespace tesselwick {

// A rows group gives its descendants, other groups their direct children; only files are kept. The
// items are copies, so they stay valid when the document changes.
std::vector<CanvasItem> CanvasView::ballMembers(const UUID& group) const {
    auto board = controller_.lock();
    if (!board) return {};
    const BoardDocument& document = board->document();
    std::vector<CanvasItem> members;
    if (document.isRowsGroup(group)) {
        for (const UUID& id : document.descendants(group))
            if (const CanvasItem* item = document.find(id)) members.push_back(*item);
    } else {
        members = document.children(group);
    }
    std::erase_if(members, [](const CanvasItem& item) { return item.kind != ItemKind::file; });
    // Stable, so items that neither read before the other keep the order the document gave them.
    std::stable_sort(members.begin(), members.end(), BoardDocument::readsBefore);
    return members;
}

void CanvasView::populateBall(const std::shared_ptr<ItemLayer>& layer, const CanvasItem& item) {
    if (!item.isCollapsed) return;
    auto board = controller_.lock();
    if (!board) return;
    std::vector<CanvasItem> members = ballMembers(item.id);
    // Already sorted, so the members cut off are the last in reading order.
    if (members.size() > static_cast<std::size_t>(BallGeometry::maxItems)) members.resize(BallGeometry::maxItems);

    std::vector<BallLayer::Item> tiles;
    std::vector<std::pair<UUID, ThumbnailProvider::Key>> missing;
    for (const CanvasItem& member : members) {
        const double height = member.frame.height();
        // Width over height, with heights up to 1 taken as 1 to avoid dividing by zero: a frame 80
        // by 0.5 gives 80.
        BallLayer::Item tile{member.id, QImage(), member.frame.width() / (height <= 1 ? 1 : height)};
        if (member.path) {
            auto info = board->infoByPath().find(*member.path);
            ThumbnailProvider::Key key{*member.path, ThumbnailProvider::Size::small,
                                       info != board->infoByPath().end() ? info->second->modified : std::nullopt};
            if (PixelImagePointer cached = services_.thumbnails->exactCachedImage(key)) {
                tile.image = qImage(cached);
            } else {
                // The icon fills the tile until the requested thumbnail arrives.
                tile.image = qImage(iconImage(*services_.thumbnails, *member.path));
                missing.emplace_back(member.id, std::move(key));
            }
        }
        tiles.push_back(std::move(tile));
    }
    layer->ball->setItems(std::move(tiles));

    // Weak, so that a pending request does not keep a removed layer alive.
    std::weak_ptr<ItemLayer> weak = layer;
    for (auto& [id, key] : missing) {
        // The layer may be rebound to another group by then: only a tile with this id takes it.
        services_.thumbnails->request(key, nullptr, [weak, id = id](PixelImagePointer image) {
            auto live = weak.lock();
            if (!live || !image) return;
            QuietTransaction quiet;
            live->ball->setImage(qImage(image), id);
        });
    }
    {
        // Rendered here at the current angle, because a paused spin would not draw the new tiles.
        QuietTransaction quiet;
        layer->ball->render(ballAngle(LayerClock::shared().now()));
    }
    updateBallSpin();
}

// Time goes through spin_ rather than straight from the clock, so that hold() and release() can
// affect the angle. With reduced motion the angle is constant.
double CanvasView::ballAngle(double mediaTime) const {
    return reduceMotion() ? kStillBallAngle : spin_.time(mediaTime) * BallGeometry::spinSpeed;
}

// The clock is held or released before the spin is updated, with a single reading of the time.
void CanvasView::showsFramesChanged() {
    const double now = LayerClock::shared().now();
    if (!showsFrames())
        spin_.hold(now);
    else
        spin_.release(now);
    updateBallSpin();
}

std::vector<std::shared_ptr<ItemLayer>> CanvasView::visibleBalls() const {
    std::vector<std::shared_ptr<ItemLayer>> balls;
    for (const auto& [id, layer] : layers_)
        if (BallSpin::showsBall(*layer)) balls.push_back(layer);
    return balls;
}

// Starts over: forgets the tracked balls, then offers every current layer as changed.
void CanvasView::updateBallSpin() {
    spin_.forgetBalls();
    std::vector<UUID> live;
    live.reserve(layers_.size());
    for (const auto& [id, layer] : layers_) live.push_back(id);
    updateBallSpin(live);
}

// Only the changed items can have become balls or stopped being ones.
void CanvasView::updateBallSpin(const std::vector<UUID>& changed) {
    for (const UUID& id : changed) {
        auto found = layers_.find(id);
        if (found != layers_.end())
            spin_.track(id, found->second);
        else
            spin_.untrack(id);
    }
    // No display link work is wanted when motion is reduced, frames are not shown or no ball is
    // tracked.
    const bool paused = reduceMotion() || !showsFrames() || !spin_.hasBalls();
    spin_.run(paused, [this] { return makeDisplayLink([this](DisplayLink& link) { stepBalls(link); }); });
}

// Uses the time the frame is due on screen, not the time of the call.
void CanvasView::stepBalls(DisplayLink& link) {
    spin_.turn(ballAngle(link.targetTimestamp()));
}

}  // namespace tesselwick
