#pragma once

#include <functional>

namespace tesselwick {

// Background work off the main thread. Jobs hand results back through
// MainLoop::post; they hold their owner weakly and check their CancelFlag.
class Workers {
public:
    enum class Priority {
        userInitiated,  // folder scans, conversions, organizing, searches
        utility,        // reading files for meaning
    };
    using Job = std::function<void()>;

    virtual ~Workers() = default;
    // Runs `job` on some background thread. Safe from any thread.
    virtual void run(Priority priority, Job job) = 0;
};

}  // namespace tesselwick
