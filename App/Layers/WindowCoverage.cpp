#include "Layers/WindowCoverage.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace tesselwick {

// One filter on the application's X connection serves every watched window.
class WindowCoverage::Watcher final : public QAbstractNativeEventFilter {
public:
    // Made on the first watch under X11; null elsewhere.
    static Watcher* shared() {
        if (!made()) {
            auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
            if (!x11 || !x11->connection()) return nullptr;
            made() = new Watcher(x11->connection());
            qApp->installNativeEventFilter(made());
        }
        return made();
    }
    static Watcher*& made() {
        static Watcher* watcher = nullptr;
        return watcher;
    }

    // The coverage's native window is now `id`; its notices are asked for.
    void watch(WindowCoverage& coverage, xcb_window_t id) {
        selectVisibility(id);
        for (Entry& entry : watched_) {
            if (entry.coverage != &coverage) continue;
            entry.window = id;
            return;
        }
        watched_.push_back({&coverage, id});
    }
    void remove(WindowCoverage& coverage) {
        std::erase_if(watched_, [&](const Entry& entry) { return entry.coverage == &coverage; });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_VISIBILITY_NOTIFY: {
            const auto* notice = static_cast<const xcb_visibility_notify_event_t*>(message);
            tell(notice->window, notice->state == XCB_VISIBILITY_FULLY_OBSCURED);
            break;
        }
        // Only what shows is exposed. Read here, in the server's order: Qt
        // hands its expose events on after the notices read with them.
        case XCB_EXPOSE:
            tell(static_cast<const xcb_expose_event_t*>(message)->window, false);
            break;
        default:
            break;
        }
        return false;
    }

private:
    struct Entry {
        WindowCoverage* coverage;
        xcb_window_t window;
    };

    explicit Watcher(xcb_connection_t* connection) : connection_(connection) {}

    void tell(xcb_window_t window, bool covered) {
        // A callback may end a watch: the list is walked as it was.
        const std::vector<Entry> entries = watched_;
        for (const Entry& entry : entries)
            if (entry.window == window && isWatched(entry.coverage)) entry.coverage->noteVisibility(covered);
    }

    bool isWatched(const WindowCoverage* coverage) const {
        return std::any_of(watched_.begin(), watched_.end(),
                           [&](const Entry& entry) { return entry.coverage == coverage; });
    }

    // Qt's own choice of events on the window stays; visibility is added.
    void selectVisibility(xcb_window_t id) {
        const auto cookie = xcb_get_window_attributes(connection_, id);
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
            xcb_get_window_attributes_reply(connection_, cookie, nullptr), &std::free);
        if (!reply || (reply->your_event_mask & XCB_EVENT_MASK_VISIBILITY_CHANGE)) return;
        const uint32_t mask = reply->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
        xcb_change_window_attributes(connection_, id, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    std::vector<Entry> watched_;
};

WindowCoverage::WindowCoverage(QWindow& window, std::function<void(bool covered)> changed)
    : window_(&window), changed_(std::move(changed)) {
    window.installEventFilter(this);
    watchNativeWindow();
}

WindowCoverage::~WindowCoverage() {
    if (Watcher* watcher = Watcher::made()) watcher->remove(*this);
}

bool WindowCoverage::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    switch (event->type()) {
    case QEvent::PlatformSurface:
        if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
            watchNativeWindow();
            noteVisibility(false);
        } else if (Watcher* watcher = Watcher::made()) {
            // The X server may give the native window's id to another.
            watcher->remove(*this);
        }
        break;
    case QEvent::Show:
        watchNativeWindow();
        noteVisibility(false);
        break;
    case QEvent::Expose:
        // Qt asks for its events anew on a change of flags, dropping these.
        watchNativeWindow();
        break;
    default:
        break;
    }
    return false;
}

void WindowCoverage::watchNativeWindow() {
    // winId() would make a native window that is not there yet.
    if (!window_ || !window_->handle()) return;
    if (Watcher* watcher = Watcher::shared()) watcher->watch(*this, static_cast<xcb_window_t>(window_->winId()));
}

void WindowCoverage::noteVisibility(bool covered) {
    if (covered == covered_) return;
    covered_ = covered;
    if (changed_) changed_(covered);
}

}  // namespace tesselwick
