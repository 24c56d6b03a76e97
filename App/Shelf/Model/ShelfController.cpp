/*
 * Runs the Shelf's life: building the panel, showing, hiding, toggling and closing on a press
 * elsewhere. The visible, peeking and kept-open flags decide what each command does, and they
 * change before the animations end, so a late completion checks them again. Callbacks given to the
 * loop, the monitors and the status item hold the controller weakly. The monitor and timer helpers
 * at the end also serve the edge reveal.
 */
#include "Shelf/Model/ShelfController.h"

#include <algorithm>

#include "Model/GuidePort.h"
#include "Model/Workspace.h"

namespace tesselwick {

// Loading happens after construction, and the object is already shared by then, which
// weak_from_this() needs.
std::shared_ptr<ShelfController> ShelfController::make(Services services) {
    auto controller = std::make_shared<ShelfController>(Key{}, std::move(services));
    controller->load();
    return controller;
}

ShelfController::ShelfController(Key, Services services) : services_(std::move(services)) {}

// The callbacks would find nothing to lock by now, but their registrations would stay with the
// services.
ShelfController::~ShelfController() {
    removeMonitors(mouseMonitors_);
    removeMonitors(clickMonitors_);
    cancelTimer(edgeTimer_);
    cancelTimer(leaveTimer_);
}

void ShelfController::installStatusItem() {
    if (statusItem_) return;
    if (services_.makeStatusItem) {
        std::weak_ptr<ShelfController> weak = weak_from_this();
        statusItem_ = services_.makeStatusItem([weak] {
            if (auto self = weak.lock()) self->statusItemClicked();
        });
    }
    if (!panel_) makePanel();
}

void ShelfController::makePanel() {
    if (services_.makeWindow) panel_ = services_.makeWindow(*this);
}

void ShelfController::statusItemClicked() { toggle(); }

// Right after a press elsewhere closed the Shelf, a toggle is ignored, so one click can't close
// and reopen it. Closed at 10.0, a toggle at 10.3 does nothing and one at 10.5 shows. A peek is
// turned into a full show rather than hidden.
void ShelfController::toggle() {
    // A nanosecond's slack: 0.4 s after the click counts as 0.4 s, whatever the rounding.
    if (!isVisible_ && closedByClick_ && services_.loop->now() - *closedByClick_ < kClickGuard - 1e-9) return;
    if (isVisible_ && !isPeeking_) {
        hide();
    } else {
        show(false);
    }
}

void ShelfController::show(bool peek) {
    if (services_.guide) services_.guide->record(GuideStep::shelf);
    if (!panel_) makePanel();
    if (isVisible_) {
        // Turns a peek into a full show without moving or animating the panel; a peek request
        // never downgrades a full show.
        if (!peek && isPeeking_) setState(true, false, isPinnedOpen_);
        return;
    }
    isPeeking_ = peek;
    startWatchingClicks();
    // The frame is set only on opening, so the panel docks to the screen the pointer is on now and
    // stays there while visible.
    if (panel_) panel_->setFrame(dockedFrame());
    setState(true, peek, isPinnedOpen_);
    if (!panel_) return;
    panel_->orderFront();
    if (reduceMotion()) {
        panel_->setAlpha(1);
        return;
    }
    panel_->setAlpha(0);
    // From where the panel is on screen, so a show interrupting a hide continues.
    double from = panel_->presentedTranslation().value_or(kSlideDistance);
    panel_->slide(from, 0, kShowSlide, kShowCurve);
    panel_->animateAlpha(1, kShowFade, nullptr);
}

void ShelfController::hide() {
    if (!panel_ || !isVisible_) return;
    // Hiding also drops the kept-open flag. The state changes before the fade, so a show() during
    // it takes the full opening path.
    setState(false, false, false);
    stopWatchingClicks();
    if (reduceMotion()) {
        panel_->orderOut();
        return;
    }
    double from = panel_->presentedTranslation().value_or(0);
    panel_->slide(from, kSlideDistance, kHideDuration, kHideCurve);
    std::weak_ptr<ShelfController> weak = weak_from_this();
    panel_->animateAlpha(0, kHideDuration, [weak] {
        auto self = weak.lock();
        if (!self || !self->panel_) return;
        // A show that came in meanwhile keeps the panel on screen.
        if (!self->isVisible_) self->panel_->orderOut();
        // Runs for a reshown panel too.
        self->panel_->resetTranslation();
    });
}

void ShelfController::togglePinnedOpen() {
    bool open = !isPinnedOpen_;
    // Keeping the Shelf open ends a peek, so the leave timer no longer hides it. Switching it off
    // leaves the peek flag as it is.
    setState(isVisible_, open ? false : isPeeking_, open);
}

// Sets all three flags before notifying, so observers see one consistent state.
void ShelfController::setState(bool visible, bool peeking, bool pinnedOpen) {
    isVisible_ = visible;
    isPeeking_ = peeking;
    isPinnedOpen_ = pinnedOpen;
    notifyChanged();
}

bool ShelfController::reduceMotion() const {
    return services_.accessibility && services_.accessibility->reduceMotion();
}

// --- Clicks elsewhere ---

void ShelfController::startWatchingClicks() {
    // Keeps a repeated start from registering the monitors twice.
    stopWatchingClicks();
    auto body = [](ShelfController& self, NativeWindow window) {
        Point point = self.services_.screens ? self.services_.screens->pointer() : Point{};
        self.clicked(point, window);
    };
    addMonitor(clickMonitors_, EventMonitors::Scope::global, EventMonitors::Events::presses, body);
    addMonitor(clickMonitors_, EventMonitors::Scope::local, EventMonitors::Events::presses, body);
}

void ShelfController::stopWatchingClicks() { removeMonitors(clickMonitors_); }

void ShelfController::clicked(Point point, NativeWindow window) {
    if (!isVisible_ || isPinnedOpen_ || !panel_) return;
    // A null window, from a click in another program, skips this test and is judged by the frame
    // alone.
    if (window && window == panel_->nativeWindow()) return;
    if (panel_->frame().contains(point)) return;
    // The status item's own action handles a click on it.
    if (window && statusItem_ && window == statusItem_->buttonWindow()) return;
    // Noted only for closings by a click; toggle() measures its guard from here.
    closedByClick_ = services_.loop->now();
    hide();
}

// --- Monitors and timers ---

void ShelfController::addMonitor(std::vector<EventMonitors::Handle>& handles, EventMonitors::Scope scope,
                                 EventMonitors::Events events,
                                 std::function<void(ShelfController&, NativeWindow)> body) {
    if (!services_.monitors) return;
    std::weak_ptr<ShelfController> weak = weak_from_this();
    auto handle = services_.monitors->add(scope, events, [weak, body = std::move(body)](NativeWindow window) {
        // The lock keeps the controller alive while the body runs.
        if (auto self = weak.lock()) body(*self, window);
    });
    if (handle) handles.push_back(*handle);
}

void ShelfController::removeMonitors(std::vector<EventMonitors::Handle>& handles) {
    // Empties the list before removing, so no handle is removed twice.
    auto taken = std::exchange(handles, {});
    if (!services_.monitors) return;
    for (EventMonitors::Handle handle : taken) services_.monitors->remove(handle);
}

void ShelfController::cancelTimer(std::optional<MainLoop::TimerID>& timer) {
    if (timer && services_.loop) services_.loop->cancel(*timer);
    // The empty optional is what pointerMoved() reads as no timer pending.
    timer.reset();
}

}  // namespace tesselwick
