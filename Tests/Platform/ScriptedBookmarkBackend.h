#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/BookmarkBackend.h"

namespace tesselwick::testing {

// A bookmark backend driven by the test: bookmarks are the texts "bm:<path>",
// each may be made to resolve elsewhere (a moved folder), be stale or fail,
// and access to a path may be refused. Every start and stop is recorded.
class ScriptedBookmarkBackend final : public BookmarkBackend {
public:
    std::map<std::string, std::string> movedTo;  // bookmark -> where it now resolves
    std::set<std::string> stale;                 // bookmarks that resolve but are stale
    std::set<std::string> broken;                // bookmarks that no longer resolve
    std::set<std::string> refused;               // paths whose access is refused
    std::set<std::string> unbookmarkable;        // paths no bookmark can be made of
    std::vector<std::string> calls;              // "start <path>", "stop <path>"

    static std::string bookmark(const std::string& path) { return "bm:" + path; }

    std::optional<std::string> make(const std::string& path) override {
        if (unbookmarkable.contains(path)) return std::nullopt;
        return bookmark(path);
    }
    std::optional<Resolution> resolve(const std::string& bookmark) override {
        if (broken.contains(bookmark) || !bookmark.starts_with("bm:")) return std::nullopt;
        auto moved = movedTo.find(bookmark);
        std::string path = moved != movedTo.end() ? moved->second : bookmark.substr(3);
        while (path.size() > 1 && path.back() == '/') path.pop_back();  // as a resolved location reads
        return Resolution{path, stale.contains(bookmark)};
    }
    bool startAccess(const std::string& path) override {
        calls.push_back("start " + path);
        return !refused.contains(path);
    }
    void stopAccess(const std::string& path) override { calls.push_back("stop " + path); }
};

}  // namespace tesselwick::testing
