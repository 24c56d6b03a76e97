#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Runtime/Published.h"

namespace tesselwick {

// The software updater the app drives: whether a check is possible now, a
// user-initiated check, and the choice of automatic checks, which lives in
// the updater alone.
class Updater {
public:
    virtual ~Updater() = default;

    // Safe from any thread.
    virtual bool canCheckForUpdates() const = 0;
    // Calls `observer` at once and after every change of canCheckForUpdates,
    // on whatever thread the change happens. The observer reads the flag
    // itself. Observing ends when the returned Observation is dropped.
    [[nodiscard]] virtual Observation observeCanCheck(std::function<void()> observer) = 0;
    // Starts a check whose progress and result the updater shows itself.
    virtual void checkForUpdates() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    // The host asked about updates; none when the system's packages bring them.
    virtual std::optional<std::string> serverHost() const { return std::nullopt; }
};

}  // namespace tesselwick
