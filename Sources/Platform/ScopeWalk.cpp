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
    // Canonically equal names (composed and decomposed accents) go by their bytes.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const auto order = plainTextCompare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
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

}  // namespace

bool isWalked(std::string_view relative) { return isWalked(componentsOf(relative)); }

void files(const std::vector<std::string>& scopes, const CancelFlag& flag, const std::function<bool(const File&)>& visit) {
    Walk walk(flag, visit);
    for (const std::string& scope : scopes) {
        if (walk.ended || flag.isCancelled()) return;
        walk.root(standardizedPath(scope));
    }
}

}  // namespace tesselwick::ScopeWalk
