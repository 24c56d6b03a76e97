#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Platform/FolderEvents.h"
#include "Runtime/MainLoop.h"

namespace tesselwick {

// Watches a board's source folders and hands batches of changed paths to a
// handler on the main loop. A change after a quiet spell longer than the
// latency goes out at once; changes within the latency of the last hand-over
// are gathered (each path once, in first-seen order) and go out when the
// latency since that hand-over has passed. Main thread only.
class FolderWatcher {
public:
    using Handler = std::function<void(const std::vector<std::string>& paths)>;

    // With no paths, or no factory, it makes no events and never calls the handler.
    FolderWatcher(const std::vector<std::string>& paths, double latency, Handler handler,
                  std::shared_ptr<MainLoop> loop, const FolderEventsFactory& factory,
                  FolderEvents::Warning warning = {});
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // Stops the events and drops changes not yet handed over. Twice is harmless.
    void stop();
    // Whether events are coming in: false with no paths, after a failure or after stop.
    bool isWatching() const { return events_ != nullptr; }

private:
    // Kept apart from the watcher so that late events and timers, which
    // hold it weakly, find nothing once the watcher is gone.
    struct Batching : std::enable_shared_from_this<Batching> {
        std::shared_ptr<MainLoop> loop;
        double latency = 0;
        Handler handler;
        std::optional<double> lastHandOver;
        std::vector<std::string> pending;
        std::unordered_set<std::string> pendingSet;
        std::optional<MainLoop::TimerID> timer;

        void receive(std::vector<std::string> paths);
        void handOver();
    };

    std::shared_ptr<Batching> batching_;
    std::unique_ptr<FolderEvents> events_;
};

}  // namespace tesselwick
