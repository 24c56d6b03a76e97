#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Canvas/Camera.h"
#include "Runtime/MainLoop.h"

namespace tesselwick {

// The camera a canvas shows, its eased move to a target, and the pass that
// waits until the zoom has stood still. It owns both timers, so that none
// outlives it.
class CameraAnimator {
public:
    // One frame of a running move: the camera to show, and whether it ends the move.
    struct Frame {
        Camera camera;
        bool last = false;
    };

    explicit CameraAnimator(std::shared_ptr<MainLoop> loop) : loop_(std::move(loop)) {}
    ~CameraAnimator();
    CameraAnimator(const CameraAnimator&) = delete;
    CameraAnimator& operator=(const CameraAnimator&) = delete;

    const Camera& camera() const { return camera_; }
    // The camera now shown; a running move goes on from there at its next frame.
    void setCamera(const Camera& camera) { camera_ = camera; }
    bool isAnimating() const { return animation_.has_value(); }

    // Moves from the camera shown to `target` in a view of `viewSize`: `tick`
    // runs after kTick and is to call step.
    void start(const Camera& target, Size viewSize, std::function<void()> tick);
    void stop();
    // The frame due now, which ends the move at its last; none without a move.
    // The next tick waits for scheduleNextTick, so that it follows the frame shown.
    std::optional<Frame> step();
    void scheduleNextTick();

    // Runs `settle` once the camera has stood still for kSettleDelay; a later
    // call replaces an earlier one that has not run.
    void scheduleSettle(std::function<void()> settle);
    bool isSettlePending() const { return settleTimer_.has_value(); }

    static constexpr double kSettleDelay = 0.18;
    static constexpr double kDuration = 0.45;
    static constexpr double kTick = 1.0 / 120;

private:
    struct Animation {
        double start = 0;
        Camera from;
        Camera to;
        Size viewSize;
        Point fromCentre;
        Point toCentre;
    };

    std::shared_ptr<MainLoop> loop_;
    Camera camera_;
    std::optional<Animation> animation_;
    std::function<void()> tick_;
    std::optional<MainLoop::TimerID> tickTimer_;
    std::optional<MainLoop::TimerID> settleTimer_;
};

}  // namespace tesselwick
