#pragma once

#include <functional>

#include "Canvas/GroupAnimation.h"

namespace tesselwick {

// What the app decides for a canvas. Each is read when it matters, so that a
// changed setting needs no call; unset, each falls back to its default.
class CanvasSettings {
public:
    // The "pinchGroups" setting: whether a pinch over a group opens or closes it; unset means on.
    void setPinchGroups(std::function<bool()> pinchGroups) { pinchGroups_ = std::move(pinchGroups); }
    bool pinchGroups() const { return !pinchGroups_ || pinchGroups_(); }

    // The "groupAnimation" setting; unset means fan-out.
    void setGroupAnimation(std::function<GroupAnimation()> groupAnimation) {
        groupAnimation_ = std::move(groupAnimation);
    }
    GroupAnimation groupAnimation() const { return groupAnimation_ ? groupAnimation_() : GroupAnimation::fanOut; }

    // Whether ffmpeg can be found; unset: looked up on the system.
    void setMediaEngineAvailable(std::function<bool()> available) { mediaEngineAvailable_ = std::move(available); }
    bool mediaEngineAvailable() const;

    // Toggles the preview window for the selection from the wheel; unset: the canvas's own preview.
    void setWheelQuickLook(std::function<void()> quickLook) { wheelQuickLook_ = std::move(quickLook); }
    // Runs the one set; false when none is.
    bool runWheelQuickLook() const;

private:
    std::function<bool()> pinchGroups_;
    std::function<GroupAnimation()> groupAnimation_;
    std::function<bool()> mediaEngineAvailable_;
    std::function<void()> wheelQuickLook_;
};

}  // namespace tesselwick
