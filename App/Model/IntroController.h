#pragma once

#include <memory>

#include "Model/IntroWindow.h"
#include "Runtime/MainLoop.h"
#include "Runtime/Published.h"

namespace tesselwick {

class Defaults;
class Workspace;

// The opening animation over the main window: the first window shown plays
// it while "openingAnimationPlayed" is false, and the Welcome Tour replays
// it. Views wait for `revealed` before their entrances. Main thread only.
class IntroController : public std::enable_shared_from_this<IntroController> {
public:
    static constexpr const char* kPlayedKey = "openingAnimationPlayed";
    static constexpr double kFadeSeconds = 0.35;
    static constexpr double kCoveredFadeSeconds = 0.24;
    static constexpr double kRevealAfterCovered = 0.12;

    struct Services {
        std::shared_ptr<MainLoop> loop;
        std::shared_ptr<Defaults> defaults;
        std::shared_ptr<Workspace> workspace;  // Reduce Motion; off without it
    };

    static std::shared_ptr<IntroController> make(Services services);
    // An overlay still up goes with the controller.
    ~IntroController();

    Published<bool> revealed{true};

    // The window hook: the first live window is kept (weakly) and, unless
    // the animation was played before, plays it.
    void windowShown(const std::shared_ptr<IntroWindow>& window);
    // Runs the animation over the kept window; nothing without one or while one runs.
    void play();

    std::shared_ptr<IntroWindow> window() const { return window_.lock(); }
    bool isPlaying() const { return overlay_ != nullptr; }

private:
    explicit IntroController(Services services) : services_(std::move(services)) {}
    void start();
    void covered();
    void done();

    Services services_;
    std::weak_ptr<IntroWindow> window_;
    std::unique_ptr<IntroWindow::Overlay> overlay_;
    bool starting_ = false;
};

// The Help menu's Welcome Tour: the guide starts again on the open board, then the animation plays.
class GuideController;
class AppModel;
void welcomeTour(AppModel& app, GuideController& guide, IntroController& intro);

}  // namespace tesselwick
