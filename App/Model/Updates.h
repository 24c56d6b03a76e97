#pragma once

#include <memory>
#include <string>

#include "Platform/Updater.h"
#include "Runtime/MainLoop.h"
#include "Runtime/Published.h"

namespace tesselwick {

// Owns the updater and publishes whether a check is possible now, for the
// "Check for Updates…" command and the settings' "Check Now".
class Updates : public std::enable_shared_from_this<Updates> {
    struct Key {
        explicit Key() = default;
    };

public:
    // canCheck starts false; each value the updater reports reaches it only
    // through the main loop.
    static std::shared_ptr<Updates> make(std::shared_ptr<Updater> updater, std::shared_ptr<MainLoop> loop);
    Updates(Key, std::shared_ptr<Updater> updater);
    Updates(const Updates&) = delete;
    Updates& operator=(const Updates&) = delete;

    // Stable for the life of Updates; the settings read and set automatic checks on it.
    Updater& updater() const { return *updater_; }
    void checkForUpdates() { updater_->checkForUpdates(); }
    // The line under the automatic-checks toggle: what is asked of whom.
    std::string caption() const;

private:
    std::shared_ptr<Updater> updater_;

public:
    Published<bool> canCheck{false};

private:
    Observation observation_;
};

}  // namespace tesselwick
