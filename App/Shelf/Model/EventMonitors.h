#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "Shelf/Model/ShelfWindow.h"

namespace tesselwick {

// Pointer events seen across the desktop (global: events of other programs)
// or in the app's own windows (local; the events go on unchanged). Handlers
// run on the main thread. Main thread only.
class EventMonitors {
public:
    enum class Scope { global, local };
    // moves: the pointer moved or was dragged with the left button;
    // presses: a left, right or other button went down.
    enum class Events { moves, presses };
    using Handle = std::uint64_t;
    // The window of the event: null for global monitors.
    using Handler = std::function<void(NativeWindow window)>;

    virtual ~EventMonitors() = default;
    // None when the system refuses the monitor.
    virtual std::optional<Handle> add(Scope scope, Events events, Handler handler) = 0;
    virtual void remove(Handle handle) = 0;
};

}  // namespace tesselwick
