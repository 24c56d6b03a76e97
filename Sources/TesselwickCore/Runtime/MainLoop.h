#pragma once

#include <cstdint>
#include <functional>

#include "Foundation/Date.h"

namespace tesselwick {

// The main thread's loop: the one place board state, controllers and tool
// calls run. In the app it is the UI toolkit's event loop; in tests a
// ManualLoop with a virtual clock. Background work comes back through `post`.
class MainLoop {
public:
    using Task = std::function<void()>;
    using TimerID = std::uint64_t;

    virtual ~MainLoop() = default;

    // Runs `task` on the main thread soon, after the tasks posted before it.
    // Safe from any thread.
    virtual void post(Task task) = 0;
    // Runs `task` once on the main thread `seconds` from now (negative counts
    // as 0). Main thread only. Ids are never reused.
    virtual TimerID schedule(double seconds, Task task) = 0;
    // Drops a pending timer; nothing for one that already ran or was cancelled.
    // Main thread only.
    virtual void cancel(TimerID id) = 0;

    // Seconds on a continuous clock that never goes back; its zero is arbitrary.
    virtual double now() const = 0;
    // The wall-clock moment, for what is stored or shown.
    virtual Date date() const = 0;
};

}  // namespace tesselwick
