/*
 * Hides the window, then brings it back under an overlay or with a plain fade. play sets the
 * window's alpha to 0 and posts start; start shows the overlay, whose callbacks lead to covered
 * and then done. Callbacks hold the controller weakly, so they do nothing once it is gone. Each
 * path that hides the window also sets revealed again.
 */
#include "Model/IntroController.h"

#include "Model/AppModel.h"
#include "Model/GuideController.h"
#include "Model/Workspace.h"
#include "Platform/Defaults.h"

namespace tesselwick {

std::shared_ptr<IntroController> IntroController::make(Services services) {
    return std::shared_ptr<IntroController>(new IntroController(std::move(services)));
}

IntroController::~IntroController() {
    if (auto overlay = std::move(overlay_)) overlay->orderOut();
}

void IntroController::windowShown(const std::shared_ptr<IntroWindow>& window) {
    // A second window is ignored while the first lives; once that is gone, the next one shown
    // takes its place.
    if (!window || !window_.expired()) return;
    window_ = window;
    const bool played = services_.defaults && services_.defaults->boolReading(kPlayedKey);
    if (!played) play();
}

void IntroController::play() {
    auto window = window_.lock();
    if (!window || overlay_ || starting_) return;
    // Stored before anything is shown, so an animation cut short still counts as played.
    if (services_.defaults) services_.defaults->set(kPlayedKey, true);
    revealed.set(false);
    window->setAlpha(0);
    // Covers the gap until the posted start runs, when overlay_ is still null and a second play
    // would otherwise get through.
    starting_ = true;
    std::weak_ptr<IntroController> weak = weak_from_this();
    auto next = [weak] {
        if (auto self = weak.lock()) self->start();
    };
    if (services_.loop)
        services_.loop->post(next);
    else
        start();
}

void IntroController::start() {
    starting_ = false;
    auto window = window_.lock();
    if (!window) {
        // The window went before its turn: nothing is left to hide.
        revealed.set(true);
        return;
    }
    const bool reduceMotion = services_.workspace && services_.workspace->reduceMotion();
    if (!reduceMotion && window->isVisible() && window->canOverlay()) {
        std::weak_ptr<IntroController> weak = weak_from_this();
        overlay_ = window->showOverlay(
            [weak] {
                if (auto self = weak.lock()) self->covered();
            },
            [weak] {
                if (auto self = weak.lock()) self->done();
            });
        // When no overlay came back, the plain fade below must still bring the window back from
        // alpha 0.
        if (overlay_) return;
    }
    window->fadeIn(kFadeSeconds);
    revealed.set(true);
}

void IntroController::covered() {
    if (auto window = window_.lock()) window->fadeIn(kCoveredFadeSeconds);
    std::weak_ptr<IntroController> weak = weak_from_this();
    auto reveal = [weak] {
        if (auto self = weak.lock()) self->revealed.set(true);
    };
    // With a loop, views start their entrances 0.12 seconds into the window's 0.24-second fade.
    if (services_.loop)
        services_.loop->schedule(kRevealAfterCovered, reveal);
    else
        reveal();
}

void IntroController::done() {
    // Moved out first, so overlay_ is already null, and isPlaying false, when orderOut runs.
    auto overlay = std::move(overlay_);
    if (overlay) overlay->orderOut();
}

void welcomeTour(AppModel& app, GuideController& guide, IntroController& intro) {
    guide.restart(app.current.get().get());
    intro.play();
}

}  // namespace tesselwick
