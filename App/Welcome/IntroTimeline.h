#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Foundation/Point.h"
#include "Foundation/Rect.h"
#include "Runtime/MainLoop.h"
#include "Welcome/Motion.h"

namespace tesselwick {

// The opening animation's disc and logo at any moment, and its two calls:
// `covered` once the disc covers the window, `done` at the end. Both come
// from loop timers; a timeline dropped early makes whichever is still due at
// once, so the window never stays hidden.
class IntroTimeline {
public:
    struct State {
        Point center;
        double radius = 30;
        double discOpacity = 0;
        double logoScale = 0.4;
        double logoOpacity = 0;
        double fade = 1;
    };

    // Waits before each step, in seconds.
    static constexpr double kDiscWait = 0.05;
    static constexpr double kLogoWait = 0.28;
    static constexpr double kCornerWait = 0.7;
    static constexpr double kWidenWait = 0.46;
    static constexpr double kCoveredWait = 0.78;
    static constexpr double kFadeWait = 0.2;
    static constexpr double kDoneWait = 0.3;
    static constexpr double kCornerInset = 46;

    // `windowRect` is the window in the overlay's points.
    IntroTimeline(std::shared_ptr<MainLoop> loop, Rect windowRect, std::function<void()> covered,
                  std::function<void()> done);
    ~IntroTimeline();
    IntroTimeline(const IntroTimeline&) = delete;
    IntroTimeline& operator=(const IntroTimeline&) = delete;

    State state(double time) const;
    State now() const { return state(loop_->now()); }
    double startTime() const { return start_; }
    // Seconds from the start.
    static double coveredAt();
    static double doneAt();
    bool finished() const { return !done_; }
    // The radius that reaches the far corner from the corner point.
    static double coverRadius(const Rect& windowRect);

private:
    void fire(std::function<void()>& callback);

    std::shared_ptr<MainLoop> loop_;
    Rect windowRect_;
    double start_;
    Track centerX_, centerY_, radius_, discOpacity_, logoScale_, logoOpacity_, fade_;
    std::function<void()> covered_;
    std::function<void()> done_;
    std::vector<MainLoop::TimerID> timers_;
    std::shared_ptr<IntroTimeline*> self_ = std::make_shared<IntroTimeline*>(this);
};

}  // namespace tesselwick
