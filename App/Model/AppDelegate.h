#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tesselwick {

class AppModel;
class AppSettings;
class SettingsEffects;
class ShelfPort;
class SystemLog;

// The work done at fixed moments of the application's life: the look before
// the first window, the services after launch, opened URLs, and the open
// board's pending changes when the app quits or loses focus. The shared
// objects are reached through accessors that make them on first use.
// Main thread only.
class AppDelegate {
public:
    struct Services {
        std::function<AppSettings&()> settings;
        std::function<AppModel&()> model;
        // Starts or stops the MCP service.
        std::function<SettingsEffects&()> effects;
        // Makes the updater, which starts it.
        std::function<void()> startUpdates;
        std::function<ShelfPort&()> shelf;
        std::function<SystemLog&()> log;
    };

    static constexpr std::size_t kLoggedURLLimit = 200;

    explicit AppDelegate(Services services);

    bool shouldTerminateAfterLastWindowClosed() const { return true; }
    void willFinishLaunching();
    void didFinishLaunching();
    void openURLs(const std::vector<std::string>& urls);
    // Quitting: the text being edited and a pending preview are kept, then
    // everything pending is written.
    void willTerminate();
    // Another application became active: only writes what is pending.
    void willResignActive();

    // A URL as the log shows it: control bytes and backslashes escaped, at
    // most kLoggedURLLimit bytes of it, cut on a character boundary.
    static std::string loggedURL(std::string_view url);

private:
    Services services_;
};

}  // namespace tesselwick
