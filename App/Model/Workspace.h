#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tesselwick {

// The desktop's file operations. Paths go to the system as file URLs or
// direct calls, never through a shell. Main thread only.
class Workspace {
public:
    // An installed application, as its desktop entry names it.
    struct Application {
        std::string desktopID;  // "org.example.App.desktop"
        std::string name;
        friend bool operator==(const Application&, const Application&) = default;
    };

    virtual ~Workspace() = default;

    // Opens the file in its default application; false when no application or
    // launcher took it. A launcher that takes it may still find nothing to run.
    virtual bool open(const std::string& path) = 0;
    // Shows the files selected in the file manager.
    virtual void reveal(const std::vector<std::string>& paths) = 0;
    // Moves the file to the user's trash; false when it stays where it is.
    virtual bool moveToTrash(const std::string& path) = 0;
    // Opens a link in the application that handles its scheme; false when
    // none does or it could not be started.
    virtual bool openLink(const std::string& /*url*/) { return false; }
    // The installed application with this desktop entry, if any.
    virtual std::optional<Application> findApplication(const std::string& /*desktopID*/) const {
        return std::nullopt;
    }
    // Opens the file with that application; false when it could not be started.
    virtual bool open(const std::string& /*path*/, const Application& /*application*/) { return false; }
    // Whether the user asked the desktop to reduce motion (animations off).
    virtual bool reduceMotion() const { return false; }
    // Whether the user asked for stronger contrast.
    virtual bool increaseContrast() const { return false; }
};

}  // namespace tesselwick
