#include "Platform/ScopeWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "Files/FileInfo.h"
#include "Files/FolderScanner.h"
#include "Foundation/TextOrder.h"

namespace tesselwick::ScopeWalk {

namespace {

struct FolderCloser {
    void operator()(DIR* folder) const { closedir(folder); }
};
using Folder = std::unique_ptr<DIR, FolderCloser>;

// The folder `name` in `parent` (AT_FDCWD for a path), links not followed.
Folder openFolder(int parent, const std::string& name) {
    const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    DIR* folder = fdopendir(fd);
    if (!folder) ::close(fd);
    return Folder(folder);
}

bool isSkippedFolder(const std::string& name) {
    const auto& skipped = FolderScanner::kSkippedDirectoryNames;
    return std::find(skipped.begin(), skipped.end(), name) != skipped.end();
}

// The visible entry names of the open folder, in plain text order.
std::vector<std::string> entryNames(DIR* folder) {
    std::vector<std::string> names;
    while (dirent* entry = readdir(folder)) {
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
    std::sort(names.begin(), names.end(), plainTextLess);
    return names;
}

class Walk {
public:
    Walk(const CancelFlag& flag, const std::function<bool(const File&)>& visit) : flag_(flag), visit_(visit) {}

    void root(const std::string& path) {
        // A root may itself be a link the user picked; only entries inside are not followed.
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* folder = fd >= 0 ? fdopendir(fd) : nullptr;
        if (!folder && fd >= 0) ::close(fd);
        if (folder) visit(Folder(folder), path);
    }

    bool ended = false;

private:
    void visit(const Folder& handle, const std::string& path) {
        const int folder = dirfd(handle.get());
        for (const std::string& name : entryNames(handle.get())) {
            if (ended || (ended = flag_.isCancelled())) return;
            struct stat status {};
            if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
            const std::string child = path == "/" ? "/" + name : path + "/" + name;
            if (S_ISDIR(status.st_mode)) {
                if (isSkippedFolder(name)) continue;
                if (Folder sub = openFolder(folder, name)) visit(sub, child);
            } else if (S_ISREG(status.st_mode)) {
                ended = !visit_(File{folder, name, child, status});
            }
        }
    }

    const CancelFlag& flag_;
    const std::function<bool(const File&)>& visit_;
};

// A path below a root, split at its slashes.
using Components = std::vector<std::string_view>;

Components componentsOf(std::string_view relative) {
    Components components;
    for (std::size_t start = 0; start <= relative.size();) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        components.push_back(relative.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

// Whether the walk goes there: no hidden entry on the way, no build folder.
bool isWalked(const Components& components) {
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (components[i].empty() || components[i].front() == '.') return false;
        if (i + 1 < components.size() && isSkippedFolder(std::string(components[i]))) return false;
    }
    return true;
}

// The walk's order: names in plain text order at every level.
bool walksBefore(const Components& a, const Components& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (const auto order = plainTextCompare(a[i], b[i]); order != 0) return order < 0;
        if (const auto bytes = a[i] <=> b[i]; bytes != 0) return bytes < 0;
    }
    return a.size() < b.size();
}

}  // namespace

std::vector<std::size_t> walkOrder(const std::vector<std::string_view>& paths, const std::vector<std::string>& roots) {
    std::vector<bool> taken(paths.size());
    std::vector<std::size_t> order;
    for (const std::string& root : roots) {
        const std::string prefix = root.ends_with('/') ? root : root + "/";
        std::vector<std::pair<Components, std::size_t>> under;
        for (auto at = std::lower_bound(paths.begin(), paths.end(), std::string_view(prefix));
             at != paths.end() && at->starts_with(prefix); ++at) {
            const auto index = static_cast<std::size_t>(at - paths.begin());
            Components components = componentsOf(at->substr(prefix.size()));
            if (taken[index] || !isWalked(components)) continue;
            taken[index] = true;
            under.emplace_back(std::move(components), index);
        }
        std::sort(under.begin(), under.end(), [](const auto& a, const auto& b) { return walksBefore(a.first, b.first); });
        for (const auto& [components, index] : under) order.push_back(index);
    }
    return order;
}

void files(const std::vector<std::string>& scopes, const CancelFlag& flag, const std::function<bool(const File&)>& visit) {
    Walk walk(flag, visit);
    for (const std::string& scope : scopes) {
        if (walk.ended || flag.isCancelled()) return;
        walk.root(standardizedPath(scope));
    }
}

}  // namespace tesselwick::ScopeWalk
