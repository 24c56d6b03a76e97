#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/FolderEvents.h"

namespace tesselwick {

// Folder events from inotify: one reader thread per instance arms watches
// over every root's tree, then waits on the inotify descriptor and a stop
// descriptor and posts each batch of changed paths to the main loop.
class InotifyFolderEvents final : public FolderEvents {
public:
    InotifyFolderEvents(std::vector<std::string> roots, std::shared_ptr<MainLoop> loop, Handler handler,
                        Warning warning);
    ~InotifyFolderEvents() override;
    InotifyFolderEvents(const InotifyFolderEvents&) = delete;
    InotifyFolderEvents& operator=(const InotifyFolderEvents&) = delete;

    // Joins the reader thread; posted batches not yet handled are dropped.
    void stop() override;
    // True once the first watches are in place (changes before that are not seen).
    bool isArmed() const { return armed_.load(); }

    static FolderEventsFactory factory();

private:
    // Shared with the tasks posted to the main loop, which check `stopped`.
    struct Delivery {
        Handler handler;
        Warning warning;
        bool stopped = false;  // main thread only
    };

    void run(std::vector<std::string> roots);
    void post(std::vector<std::string> paths);
    void postWarning(std::string line);

    std::shared_ptr<MainLoop> loop_;
    std::shared_ptr<Delivery> delivery_;
    int inotifyFD_ = -1;
    int stopFD_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> armed_{false};
    std::thread reader_;
};

}  // namespace tesselwick
