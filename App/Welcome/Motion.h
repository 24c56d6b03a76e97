#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Layers/TimingFunction.h"
#include "Runtime/MainLoop.h"
#include "Views/ViewStyle.h"

namespace tesselwick {

// How a change moves: a spring, or a timing curve over a duration (0 is a jump).
struct Curve {
    std::optional<ViewStyle::Spring> spring;
    TimingFunctionRef timing;
    double duration = 0;

    static Curve springy(double response, double dampingFraction) { return {ViewStyle::Spring{response, dampingFraction}, {}, 0}; }
    static Curve timed(TimingFunctionRef timing, double duration) { return {std::nullopt, std::move(timing), duration}; }
    static Curve bezier(float x1, float y1, float x2, float y2, double duration) {
        return timed(TimingFunction::bezier(x1, y1, x2, y2), duration);
    }
    static Curve easeOut(double duration) { return timed(TimingFunction::named(TimingFunction::Name::easeOut), duration); }
    static Curve easeInOut(double duration) {
        return timed(TimingFunction::named(TimingFunction::Name::easeInEaseOut), duration);
    }
    static Curve jump() { return {}; }

    // The share of the way at `elapsed` seconds (a spring may overshoot 1).
    double fraction(double elapsed) const;
    // When it has come to rest.
    double settleTime() const;
};

// A number that moves to its targets along curves, read at any moment of
// the loop's clock. A new target drops a change still waiting for its delay;
// a running one is taken over from where it stands when the new one starts.
class Track {
public:
    explicit Track(double value = 0) : base_(value) {}

    // Starts moving to `target` at `now + delay`.
    void animate(double target, double now, const Curve& curve, double delay = 0);
    // Appends a change known ahead, starting at `start` (not before the last one's start).
    void add(double target, double start, const Curve& curve);
    // Sets the value at once.
    void jump(double value);

    double value(double time) const;
    double target() const { return segments_.empty() ? base_ : segments_.back().to; }
    bool moving(double time) const;

private:
    struct Segment {
        double start;
        double from;
        double to;
        Curve curve;
    };
    double base_;
    std::vector<Segment> segments_;
};

// Calls `frame` about 60 times a second on the loop while it returns true.
// Stops when dropped.
class FrameTicker {
public:
    FrameTicker(std::shared_ptr<MainLoop> loop, std::function<bool()> frame);
    ~FrameTicker();
    FrameTicker(const FrameTicker&) = delete;
    FrameTicker& operator=(const FrameTicker&) = delete;

    // Runs a frame now and keeps ticking while moving; nothing new while running.
    void start();
    void stop();
    bool running() const { return timer_.has_value(); }
    const std::shared_ptr<MainLoop>& loop() const { return loop_; }

private:
    void tick();

    std::shared_ptr<MainLoop> loop_;
    std::function<bool()> frame_;
    std::optional<MainLoop::TimerID> timer_;
    std::shared_ptr<FrameTicker*> self_ = std::make_shared<FrameTicker*>(this);
};

}  // namespace tesselwick
