#pragma once

#include <optional>
#include <string>

namespace tesselwick {

// What the platform offers for reaching a user-chosen item again later:
// bookmarks that survive a move, and access that has to be started and
// ended. Main thread only.
class BookmarkBackend {
public:
    struct Resolution {
        std::string path;    // where the item is now
        bool stale = false;  // the bookmark should be made again
    };

    virtual ~BookmarkBackend() = default;

    // A new bookmark of the item at `path`; none when one cannot be made.
    virtual std::optional<std::string> make(const std::string& path) = 0;
    // None when the bookmark no longer resolves.
    virtual std::optional<Resolution> resolve(const std::string& bookmark) = 0;
    // False when access was refused.
    virtual bool startAccess(const std::string& path) = 0;
    virtual void stopAccess(const std::string& path) = 0;
};

}  // namespace tesselwick
