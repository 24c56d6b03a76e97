/*
 * Carries the updater's can-check flag from whatever thread reports it to the main loop, where it
 * is published, and words the caption according to whether the updater names a server.
 */
#include "Model/Updates.h"

namespace tesselwick {

Updates::Updates(Key, std::shared_ptr<Updater> updater) : updater_(std::move(updater)) {}

std::shared_ptr<Updates> Updates::make(std::shared_ptr<Updater> updater, std::shared_ptr<MainLoop> loop) {
    auto updates = std::make_shared<Updates>(Key(), std::move(updater));
    // The callbacks hold weak references, so neither the observer nor a task still queued on the
    // loop keeps Updates or the updater alive.
    std::weak_ptr<Updates> weakUpdates = updates;
    std::weak_ptr<Updater> weakUpdater = updates->updater_;
    // May run on any thread: it only reads the flag and hands it to the loop.
    updates->observation_ = updates->updater_->observeCanCheck([weakUpdates, weakUpdater, loop] {
        auto updater = weakUpdater.lock();
        if (!updater) return;
        bool value = updater->canCheckForUpdates();
        loop->post([weakUpdates, value] {
            // A task that runs after Updates is gone finds nothing to lock and does nothing.
            if (auto live = weakUpdates.lock()) live->canCheck.set(value);
        });
    });
    return updates;
}

std::string Updates::caption() const {
    const auto host = updater_->serverHost();
    if (!host) return "Updates come with your system’s packages; Tesselwick doesn’t check for them itself.";
    return "Tesselwick asks " + *host +
           " about once a day, sending only its name and version, and asks you before installing an update.";
}

}  // namespace tesselwick
