/*
 * Works out the frames of an eased camera move and keeps its timers. Starting a move stores both
 * end cameras and schedules a tick; the tick asks for the frame due by the loop's clock, shows it
 * and schedules the next one. A frame is only returned, not stored, so the caller has to set it as
 * the camera. The settle timer is independent: stopping a move leaves it waiting.
 */
#include "Canvas/CameraAnimator.h"

#include <algorithm>
#include <cmath>

namespace tesselwick {

namespace {

Point centre(const Camera& camera, Size viewSize) {
    // A view 800 wide at zoom 2 shows 400 world units, so an origin at 100 has its centre at 300.
    return {camera.origin.x + viewSize.width / 2 / camera.zoom, camera.origin.y + viewSize.height / 2 / camera.zoom};
}

// Both halves meet at 0.5; a quarter of the time gives 0.0625, three quarters 0.9375.
double easeInOutCubic(double p) { return p < 0.5 ? 4 * p * p * p : 1 - std::pow(2 - 2 * p, 3) / 2; }

}  // namespace

CameraAnimator::~CameraAnimator() {
    if (settleTimer_) loop_->cancel(*settleTimer_);
    if (tickTimer_) loop_->cancel(*tickTimer_);
}

void CameraAnimator::start(const Camera& target, Size viewSize, std::function<void()> tick) {
    stop();
    animation_ = Animation{loop_->now(), camera_, target, viewSize, centre(camera_, viewSize), centre(target, viewSize)};
    tick_ = std::move(tick);
    scheduleNextTick();
}

void CameraAnimator::stop() {
    if (tickTimer_) loop_->cancel(*tickTimer_);
    tickTimer_.reset();
    animation_.reset();
}

std::optional<CameraAnimator::Frame> CameraAnimator::step() {
    tickTimer_.reset();
    if (!animation_) return std::nullopt;
    const Animation a = *animation_;
    // Progress follows the clock, not a count of ticks, so late ticks skip ahead without
    // lengthening the move.
    double p = std::min((loop_->now() - a.start) / kDuration, 1.0);
    if (p >= 1) {
        animation_.reset();
        // The exact target, free of rounding from the logarithms below.
        return Frame{a.to, true};
    }
    double e = easeInOutCubic(p);
    // Equal steps in the logarithm look even: halfway from 1 to 4 is 2, not 2.5. Both zooms must
    // be above zero.
    double z = std::exp(std::log(a.from.zoom) + (std::log(a.to.zoom) - std::log(a.from.zoom)) * e);
    Point c{a.fromCentre.x + (a.toCentre.x - a.fromCentre.x) * e, a.fromCentre.y + (a.toCentre.y - a.fromCentre.y) * e};
    Camera frame;
    frame.origin = {c.x - a.viewSize.width / 2 / z, c.y - a.viewSize.height / 2 / z};
    frame.zoom = Camera::clamp(z);
    return Frame{frame, false};
}

void CameraAnimator::scheduleNextTick() {
    // The timer runs its own copy: a tick may start a new move, which replaces tick_.
    tickTimer_ = loop_->schedule(kTick, tick_);
}

void CameraAnimator::scheduleSettle(std::function<void()> settle) {
    if (settleTimer_) loop_->cancel(*settleTimer_);
    settleTimer_ = loop_->schedule(kSettleDelay, [this, settle = std::move(settle)] {
        // Cleared first, so settle sees nothing pending and may schedule another pass.
        settleTimer_.reset();
        settle();
    });
}

}  // namespace tesselwick
