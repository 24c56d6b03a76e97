/*
 * Plans the whole opening animation in the constructor and then just reads it back. The waits add
 * up to start times, the tracks get their changes at those times, and state() samples the tracks
 * for a given moment without altering anything. Two loop timers run alongside and make the covered
 * and done calls; whatever they have not made by then, the destructor makes, covered before done.
 */
#include "Welcome/IntroTimeline.h"

#include <algorithm>
#include <cmath>

namespace tesselwick {

namespace {

// A wait as the timeline sleeps it: whole milliseconds, rounded toward zero.
double pause(double seconds) { return std::floor(seconds * 1000) / 1000; }

// The waits chain from the start: the corner move begins at about 1.03 s, widening at 1.49,
// covered falls at 2.27, the fade at 2.47 and done at 2.77.
double cornerStart() { return pause(IntroTimeline::kDiscWait) + pause(IntroTimeline::kLogoWait) + pause(IntroTimeline::kCornerWait); }
double widenStart() { return cornerStart() + pause(IntroTimeline::kWidenWait); }
double fadeStart() { return IntroTimeline::coveredAt() + pause(IntroTimeline::kFadeWait); }

}  // namespace

double IntroTimeline::coveredAt() { return widenStart() + pause(kCoveredWait); }
double IntroTimeline::doneAt() { return fadeStart() + pause(kDoneWait); }

// Measured from the corner point, kCornerInset in from the top left. An 800 × 600 window gives
// hypot(754, 554) + 8, about 944.
double IntroTimeline::coverRadius(const Rect& windowRect) {
    const double dx = windowRect.maxX() - (windowRect.minX() + kCornerInset);
    const double dy = windowRect.maxY() - (windowRect.minY() + kCornerInset);
    return std::hypot(dx, dy) + 8;
}

IntroTimeline::IntroTimeline(std::shared_ptr<MainLoop> loop, Rect windowRect, std::function<void()> covered,
                             std::function<void()> done)
    : loop_(std::move(loop)), windowRect_(windowRect), start_(loop_->now()), centerX_(windowRect.midX()),
      centerY_(windowRect.midY()), radius_(30), discOpacity_(0), logoScale_(0.4), logoOpacity_(0), fade_(1),
      covered_(std::move(covered)), done_(std::move(done)) {
    // These are times on the loop's clock, whereas cornerStart() and its fellows count from the
    // start and need start_ added.
    const double disc = start_ + pause(kDiscWait);
    const double logo = disc + pause(kLogoWait);
    const double corner = start_ + cornerStart();
    const double widen = start_ + widenStart();
    const double fade = start_ + fadeStart();
    // Every change is known up front; each is added as of its own start.
    discOpacity_.add(1, disc, Curve::springy(0.45, 0.78));
    // Changes to one track must be added in order of time, since each takes its starting value
    // from those already there.
    radius_.add(58, disc, Curve::springy(0.45, 0.78));
    logoScale_.add(1, logo, Curve::springy(0.5, 0.6));
    logoOpacity_.add(1, logo, Curve::springy(0.5, 0.6));
    const Curve toCorner = Curve::bezier(0.65f, 0, 0.35f, 1, 0.5);
    centerX_.add(windowRect.minX() + kCornerInset, corner, toCorner);
    centerY_.add(windowRect.minY() + kCornerInset, corner, toCorner);
    radius_.add(32, corner, toCorner);
    logoScale_.add(0.48, corner, toCorner);
    radius_.add(coverRadius(windowRect), widen, Curve::bezier(0.7f, 0, 0.2f, 1, 0.8));
    logoOpacity_.add(0, widen, Curve::easeOut(0.22));
    fade_.add(0, fade, Curve::easeOut(0.28));

    std::weak_ptr<IntroTimeline*> weak = self_;
    timers_.push_back(loop_->schedule(coveredAt(), [weak] {
        if (auto self = weak.lock()) (*self)->fire((*self)->covered_);
    }));
    // Calls covered first in case its own timer has not run yet; if it has, fire() finds the
    // callback empty and does nothing.
    timers_.push_back(loop_->schedule(doneAt(), [weak] {
        if (auto self = weak.lock()) {
            (*self)->fire((*self)->covered_);
            (*self)->fire((*self)->done_);
        }
    }));
}

IntroTimeline::~IntroTimeline() {
    for (MainLoop::TimerID timer : timers_) loop_->cancel(timer);
    // From here on a timer callback can no longer reach this object through its weak pointer.
    self_.reset();
    fire(covered_);
    fire(done_);
}

void IntroTimeline::fire(std::function<void()>& callback) {
    // The callback is emptied before it is called, so it runs at most once, and it lives on in the
    // local even if it destroys the timeline. finished() is already true while done runs.
    if (auto call = std::exchange(callback, nullptr)) call();
}

IntroTimeline::State IntroTimeline::state(double time) const {
    State state;
    state.center = Point{centerX_.value(time), centerY_.value(time)};
    // Springs can overshoot, so values are cut to what can be drawn; the logo's scale may still
    // pass its target.
    state.radius = std::max(0.0, radius_.value(time));
    state.discOpacity = std::clamp(discOpacity_.value(time), 0.0, 1.0);
    state.logoScale = std::max(0.0, logoScale_.value(time));
    state.logoOpacity = std::clamp(logoOpacity_.value(time), 0.0, 1.0);
    state.fade = std::clamp(fade_.value(time), 0.0, 1.0);
    return state;
}

}  // namespace tesselwick
