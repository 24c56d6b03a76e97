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

}  // namespace

void files(const std::vector<std::string>& scopes, const CancelFlag& flag, const std::function<bool(const File&)>& visit) {
    Walk walk(flag, visit);
    for (const std::string& scope : scopes) {
        if (walk.ended || flag.isCancelled()) return;
        walk.root(standardizedPath(scope));
    }
}

}  // namespace tesselwick::ScopeWalk
