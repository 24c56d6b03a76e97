#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QObject>
#include <QPoint>
#include <QTimer>

#include "Shelf/Model/EventMonitors.h"

namespace tesselwick {

// Event monitors on Qt. Global ones need an X server: while one is
// installed the pointer is polled every 16 ms; a moved pointer feeds move
// monitors and a button going down feeds press monitors. Without X (Wayland
// without XWayland) global monitors, and move monitors at all, are refused:
// only the app's own clicks are seen. Local monitors are an application
// event filter that passes every event on. Main thread only.
class X11EventMonitors final : public EventMonitors {
public:
    X11EventMonitors();
    ~X11EventMonitors() override;
    X11EventMonitors(const X11EventMonitors&) = delete;
    X11EventMonitors& operator=(const X11EventMonitors&) = delete;

    std::optional<Handle> add(Scope scope, Events events, Handler handler) override;
    void remove(Handle handle) override;

    static constexpr int kPollMilliseconds = 16;

private:
    class LocalFilter;
    struct Monitor {
        Scope scope;
        Events events;
        Handler handler;
    };

    void poll();
    void deliver(Scope scope, Events events, NativeWindow window);
    void updateWatching();
    bool has(Scope scope) const;

    std::map<Handle, Monitor> monitors_;
    Handle next_ = 1;
    QTimer poller_;
    std::unique_ptr<LocalFilter> filter_;
    QPoint lastPosition_;
    bool lastHeld_ = false;
};

}  // namespace tesselwick
