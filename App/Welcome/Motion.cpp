/*
 * Computes values that move over time and drives the frames that show them. A Track keeps a list
 * of changes sorted by start, and value() works out the number for a given time from the latest
 * one begun, using its curve's fraction. Nothing advances by itself: the owner reads the track in
 * its frame callback, and FrameTicker repeats that callback while it returns true, typically the
 * result of moving().
 */
#include "Welcome/Motion.h"

#include <algorithm>

namespace tesselwick {

namespace {
constexpr double kFrame = 1.0 / 60;
}

double Curve::fraction(double elapsed) const {
    // A spring at rest is exactly there, so settled views draw as if never moved.
    if (spring) return elapsed >= spring->duration() ? 1 : spring->value(elapsed);
    // A zero duration is a jump: 0 before the start, 1 from elapsed 0 on. This also keeps the
    // division below from dividing by zero.
    if (!(duration > 0) || elapsed >= duration) return elapsed >= 0 ? 1 : 0;
    if (elapsed <= 0) return 0;
    const double x = elapsed / duration;
    return timing ? timing->evaluate(x) : x;
}

double Curve::settleTime() const {
    if (spring) return spring->duration();
    return std::max(duration, 0.0);
}

void Track::animate(double target, double now, const Curve& curve, double delay) {
    // A change still waiting for its delay never starts.
    while (!segments_.empty() && segments_.back().start > now) segments_.pop_back();
    // Only the last change under way matters from now on.
    auto firstNeeded = std::find_if(segments_.rbegin(), segments_.rend(),
                                    [now](const Segment& segment) { return segment.start <= now; });
    // The base of a reverse iterator lies one past its element, so prev() points at the change
    // under way, which is kept, and everything before it goes.
    if (firstNeeded != segments_.rend()) segments_.erase(segments_.begin(), std::prev(firstNeeded.base()));
    add(target, now + std::max(delay, 0.0), curve);
}

void Track::add(double target, double start, const Curve& curve) {
    // Keeps the list sorted, as value() relies on when it searches from the back.
    if (!segments_.empty()) start = std::max(start, segments_.back().start);
    // value(start) is read before the push, so the new change picks up where the old one will be:
    // a linear move from 0 to 10 over 1 s, replaced at 0.5 s, continues from 5.
    segments_.push_back({start, value(start), target, curve});
}

void Track::jump(double value) {
    segments_.clear();
    base_ = value;
}

double Track::value(double time) const {
    for (auto segment = segments_.rbegin(); segment != segments_.rend(); ++segment)
        if (segment->start <= time)
            return segment->from + (segment->to - segment->from) * segment->curve.fraction(time - segment->start);
    return segments_.empty() ? base_ : segments_.front().from;
}

bool Track::moving(double time) const {
    if (segments_.empty()) return false;
    const Segment& last = segments_.back();
    // Also true while the last change waits for its delay, which keeps a ticker running until the
    // movement starts.
    return time < last.start + last.curve.settleTime();
}

FrameTicker::FrameTicker(std::shared_ptr<MainLoop> loop, std::function<bool()> frame)
    : loop_(std::move(loop)), frame_(std::move(frame)) {}

FrameTicker::~FrameTicker() { stop(); }

void FrameTicker::start() {
    if (timer_) return;
    tick();
}

void FrameTicker::stop() {
    if (timer_ && loop_) loop_->cancel(*timer_);
    timer_.reset();
}

void FrameTicker::tick() {
    // The timer that led here is spent, so its ID must not linger and make start() think a frame
    // is pending.
    timer_.reset();
    // The frame runs once even without a loop; it just isn't repeated.
    if (!frame_() || !loop_) return;
    std::weak_ptr<FrameTicker*> weak = self_;
    timer_ = loop_->schedule(kFrame, [weak] {
        if (auto self = weak.lock()) (*self)->tick();
    });
}

}  // namespace tesselwick
