/*
 * Feeds a callback spring values from 0 to 1, arming one timer per frame until the spring's
 * duration has passed. Values come from elapsed time, so a late frame skips ahead instead of
 * slowing the motion.
 */
#include "Views/SpringTicker.h"

namespace tesselwick {

namespace {
constexpr double kFrame = 1.0 / 60;
}

SpringTicker::SpringTicker(std::shared_ptr<MainLoop> loop, ViewStyle::Spring spring, std::function<void(double)> apply)
    : loop_(std::move(loop)), spring_(spring), apply_(std::move(apply)) {}

SpringTicker::~SpringTicker() { stop(); }

void SpringTicker::start() {
    stop();
    if (!loop_) {
        apply_(1);
        return;
    }
    started_ = loop_->now();
    apply_(0);
    std::weak_ptr<SpringTicker*> weak = self_;
    // The weak pointer expires with the ticker, so a late callback does nothing.
    timer_ = loop_->schedule(kFrame, [weak] {
        if (auto self = weak.lock()) (*self)->tick();
    });
}

void SpringTicker::stop() {
    if (timer_ && loop_) loop_->cancel(*timer_);
    timer_.reset();
}

void SpringTicker::tick() {
    // This timer has fired; running() turns false unless another is armed.
    timer_.reset();
    const double elapsed = loop_->now() - started_;
    if (elapsed >= spring_.duration()) {
        apply_(1);
        return;
    }
    apply_(spring_.value(elapsed));
    std::weak_ptr<SpringTicker*> weak = self_;
    timer_ = loop_->schedule(kFrame, [weak] {
        if (auto self = weak.lock()) (*self)->tick();
    });
}

}  // namespace tesselwick
