#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Platform/BookmarkBackend.h"

namespace tesselwick {

// Turns stored bookmarks back into paths and starts access to each resolved
// path at most once for the life of the app. One instance, owned by the app,
// serves every board and the Shelf. Main thread only.
class SecurityScope {
public:
    struct Opened {
        std::string path;
        // A replacement bookmark, only when the stored one was stale.
        std::optional<std::string> refreshed;
    };

    explicit SecurityScope(std::shared_ptr<BookmarkBackend> backend);

    // Never fails: without a bookmark, or with one that does not resolve, it
    // gives `fallbackPath` and starts no access.
    Opened open(const std::optional<std::string>& bookmark, const std::string& fallbackPath);
    // Ends access started for `path`; nothing when none was.
    void close(const std::string& path);
    // A bookmark of the item at `path`; none when the platform makes none.
    std::optional<std::string> makeBookmark(const std::string& path);

    bool isActive(const std::string& path) const { return active_.contains(path); }

private:
    std::shared_ptr<BookmarkBackend> backend_;
    // Resolved path -> the path access was started on.
    std::map<std::string, std::string> active_;
};

}  // namespace tesselwick
