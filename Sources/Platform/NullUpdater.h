#pragma once

#include "Platform/Updater.h"

namespace tesselwick {

// The updater on this system, where the distribution's packages update the
// app: a check is never possible and automatic checks stay off.
class NullUpdater final : public Updater {
public:
    bool canCheckForUpdates() const override { return false; }
    Observation observeCanCheck(std::function<void()> observer) override;
    void checkForUpdates() override {}
    bool automaticallyChecksForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override {}
};

}  // namespace tesselwick
