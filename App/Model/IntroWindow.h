#pragma once

#include <functional>
#include <memory>

namespace tesselwick {

// The main window as the opening animation drives it. Main thread only.
class IntroWindow {
public:
    // The overlay while it is up; closing it is the controller's call.
    class Overlay {
    public:
        virtual ~Overlay() = default;
        virtual void orderOut() = 0;
    };

    virtual ~IntroWindow() = default;
    virtual bool isVisible() const = 0;
    // Whether a translucent overlay can be laid over the window (a compositor runs).
    virtual bool canOverlay() const = 0;
    virtual void setAlpha(double alpha) = 0;
    // Eases the window's alpha to 1.
    virtual void fadeIn(double seconds) = 0;
    // Lays the disc animation over the window. `covered` and `done` come
    // once each, in that order, also when the overlay goes early.
    virtual std::unique_ptr<Overlay> showOverlay(std::function<void()> covered, std::function<void()> done) = 0;
};

}  // namespace tesselwick
