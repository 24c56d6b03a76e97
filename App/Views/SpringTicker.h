#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Runtime/MainLoop.h"
#include "Views/ViewStyle.h"

namespace tesselwick {

// Runs a spring from 0 to 1, sampled at MainLoop::now() about 60 times a
// second, so a ManualLoop test sees any moment. Stops when dropped.
class SpringTicker {
public:
    SpringTicker(std::shared_ptr<MainLoop> loop, ViewStyle::Spring spring, std::function<void(double)> apply);
    ~SpringTicker();
    SpringTicker(const SpringTicker&) = delete;
    SpringTicker& operator=(const SpringTicker&) = delete;

    void start();
    void stop();
    bool running() const { return timer_.has_value(); }

private:
    void tick();

    std::shared_ptr<MainLoop> loop_;
    ViewStyle::Spring spring_;
    std::function<void(double)> apply_;
    double started_ = 0;
    std::optional<MainLoop::TimerID> timer_;
    std::shared_ptr<SpringTicker*> self_ = std::make_shared<SpringTicker*>(this);
};

}  // namespace tesselwick
