#pragma once

#include <memory>
#include <optional>
#include <unordered_map>

#include "Foundation/UUID.h"
#include "Layers/DisplayLink.h"

namespace tesselwick {

class ItemLayer;

// The turn of the group balls: one display link for every ball in view, and
// the media time it stood still while no frames showed, so that balls turn on
// from where they stopped.
class BallSpin {
public:
    // Whether the layer shows a ball with tiles.
    static bool showsBall(const ItemLayer& layer);

    // Media time less the time the spin stood still.
    double time(double mediaTime) const;
    // Frames stopped showing at `now`: the spin stands still from then.
    void hold(double now) { heldSince_ = now; }
    // Frames show again at `now`.
    void release(double now);

    // Forgets every ball in view, before every layer is looked at again.
    void forgetBalls() { inView_.clear(); }
    // Keeps the group's layer among the balls in view while it shows one.
    void track(const UUID& id, const std::shared_ptr<ItemLayer>& layer);
    void untrack(const UUID& id) { inView_.erase(id); }
    bool hasBalls() const { return !inView_.empty(); }

    // Pauses the link, or runs it, made by `make` the first time it runs.
    template <typename MakeLink>
    void run(bool paused, MakeLink&& make) {
        if (!paused && !link_) link_ = make();
        if (link_) link_->setPaused(paused);
    }
    const std::shared_ptr<DisplayLink>& link() const { return link_; }

    // Draws every ball still in view at the angle.
    void turn(double angle) const;

private:
    std::shared_ptr<DisplayLink> link_;
    // By group: a frame turns these without looking through every layer of the board.
    std::unordered_map<UUID, std::weak_ptr<ItemLayer>> inView_;
    double held_ = 0;  // media time the spin stood still, before heldSince_
    std::optional<double> heldSince_;
};

}  // namespace tesselwick
