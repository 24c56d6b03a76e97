/*
 * Feeds registered handlers from two sources: a timer that polls the pointer for global monitors
 * and an application event filter for local ones. Both end in deliver, which picks the monitors by
 * scope and kind. Adding or removing a monitor goes through updateWatching, which runs each source
 * only while a monitor of its scope exists.
 */
#include "Shelf/X11EventMonitors.h"

#include <vector>

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QWindow>

#include "Shelf/X11Desktop.h"

namespace tesselwick {

// Events reach a top-level QWindow before its widgets: watching windows only
// sees each event once, with its window.
class X11EventMonitors::LocalFilter final : public QObject {
public:
    explicit LocalFilter(X11EventMonitors& owner) : owner_(owner) {}

    // Returning false in every case lets the event travel on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window) return false;
        if (event->type() == QEvent::MouseMove) {
            owner_.deliver(Scope::local, Events::moves, window);
        } else if (event->type() == QEvent::MouseButtonPress) {
            owner_.deliver(Scope::local, Events::presses, window);
        }
        return false;
    }

private:
    X11EventMonitors& owner_;
};

X11EventMonitors::X11EventMonitors() {
    poller_.setInterval(kPollMilliseconds);
    QObject::connect(&poller_, &QTimer::timeout, [this] { poll(); });
}

// The application object may be gone before this one, so it is checked before the filter is taken
// off.
X11EventMonitors::~X11EventMonitors() {
    if (filter_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(filter_.get());
}

// Without a readable pointer only local presses are accepted. Handles count up from 1 and are not
// reused after a removal, so an old handle cannot name a newer monitor.
std::optional<EventMonitors::Handle> X11EventMonitors::add(Scope scope, Events events, Handler handler) {
    bool pointerReadable = X11Desktop::isAvailable();
    if (!pointerReadable && (scope == Scope::global || events == Events::moves)) return std::nullopt;
    Handle handle = next_++;
    monitors_.emplace(handle, Monitor{scope, events, std::move(handler)});
    updateWatching();
    return handle;
}

void X11EventMonitors::remove(Handle handle) {
    monitors_.erase(handle);
    updateWatching();
}

bool X11EventMonitors::has(Scope scope) const {
    for (const auto& [handle, monitor] : monitors_) {
        if (monitor.scope == scope) return true;
    }
    return false;
}

void X11EventMonitors::updateWatching() {
    if (has(Scope::global) && !poller_.isActive()) {
        // The baseline is read before polling starts, so the first tick reports neither an old
        // move nor a button that was already down. Further global monitors leave a running
        // baseline alone.
        lastPosition_ = QCursor::pos();
        lastHeld_ = X11Desktop::anyButtonHeld().value_or(false);
        poller_.start();
    } else if (!has(Scope::global)) {
        poller_.stop();
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (has(Scope::local) && !filter_ && application) {
        filter_ = std::make_unique<LocalFilter>(*this);
        application->installEventFilter(filter_.get());
    } else if (!has(Scope::local) && filter_) {
        if (application) application->removeEventFilter(filter_.get());
        filter_.reset();
    }
}

void X11EventMonitors::poll() {
    QPoint position = QCursor::pos();
    bool held = X11Desktop::anyButtonHeld().value_or(false);
    bool moved = position != lastPosition_;
    // A press is the step from no button held to some button held: one held over five ticks is
    // reported once.
    bool pressed = held && !lastHeld_;
    // Stored before delivery, because a handler that removes and adds monitors can restart the
    // polling and set a fresh baseline, which must not be overwritten afterwards.
    lastPosition_ = position;
    lastHeld_ = held;
    if (moved) deliver(Scope::global, Events::moves, nullptr);
    if (pressed) deliver(Scope::global, Events::presses, nullptr);
}

void X11EventMonitors::deliver(Scope scope, Events events, NativeWindow window) {
    // Handlers may add or remove monitors.
    std::vector<std::pair<Handle, Handler>> due;
    for (const auto& [handle, monitor] : monitors_) {
        if (monitor.scope == scope && monitor.events == events) due.emplace_back(handle, monitor.handler);
    }
    for (auto& [handle, handler] : due) {
        // Checked again for each call: a monitor removed by an earlier handler is skipped, and one
        // added meanwhile waits for the next event. The copied handler also stays alive while it
        // removes its own monitor.
        if (monitors_.contains(handle)) handler(window);
    }
}

}  // namespace tesselwick
