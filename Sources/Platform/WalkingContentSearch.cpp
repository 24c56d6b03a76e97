#include "Platform/WalkingContentSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "Files/FileCategory.h"
#include "Files/FileInfo.h"
#include "Files/FolderScanner.h"
#include "Foundation/Characters.h"
#include "Foundation/SearchFolding.h"
#include "Foundation/TextOrder.h"
#include "Foundation/TextTrimming.h"
#include "Map/SignalSources.h"
#include "Platform/Media/RegularFile.h"
#include "Platform/TypeIdentifiers.h"

namespace tesselwick {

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

// At most `limit` bytes of a regular file, opened without blocking so a FIFO
// swapped in after the check cannot hang the walk.
std::optional<std::string> readPlainText(int folder, const std::string& name, std::size_t limit) {
    RegularFile file = RegularFile::open(folder, name);
    if (!file.isOpen()) return std::nullopt;
    std::string text;
    char buffer[64 * 1024];
    while (text.size() < limit) {
        const ssize_t count = ::read(file.fd(), buffer, std::min(sizeof buffer, limit - text.size()));
        if (count < 0) return std::nullopt;
        if (count == 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

class Walk {
public:
    Walk(const std::string& needle, SignalSources* documents, const CancelFlag& flag)
        : needle_(needle), documents_(documents), flag_(flag) {}

    void folder(const std::string& path) {
        // A root may itself be a link the user picked; only entries inside are not followed.
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* root = fd >= 0 ? fdopendir(fd) : nullptr;
        if (!root && fd >= 0) ::close(fd);
        if (root) visit(Folder(root), path);
    }

    std::vector<std::string> hits;

private:
    bool done() const { return hits.size() >= ContentSearch::kMaxResults || flag_.isCancelled(); }

    void visit(const Folder& handle, const std::string& path) {
        const int folder = dirfd(handle.get());
        for (const std::string& name : entryNames(handle.get())) {
            if (done()) return;
            struct stat status {};
            if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
            const std::string child = path == "/" ? "/" + name : path + "/" + name;
            if (S_ISDIR(status.st_mode)) {
                if (isSkippedFolder(name)) continue;
                if (Folder sub = openFolder(folder, name)) visit(sub, child);
            } else if (S_ISREG(status.st_mode) && matches(folder, name, child)) {
                hits.push_back(child);
            }
        }
    }

    bool contains(std::string_view text) const { return foldedForSearch(text).find(needle_) != std::string::npos; }

    bool matches(int folder, const std::string& name, const std::string& path) {
        const std::string extension = pathExtension(name);
        const FileCategory category = fileCategoryOf(TypeIdentifiers::forExtension(extension), false);
        if (category == FileCategory::text || category == FileCategory::code) {
            auto text = readPlainText(folder, name, WalkingContentSearch::kMaxBytesPerFile);
            return text && contains(*text);
        }
        if (!documents_) return false;
        if (category == FileCategory::pdf) {
            auto text = documents_->wholePDFText(path);
            if (!text) return false;
            for (const std::string& page : text->pages) {
                if (flag_.isCancelled()) return false;
                if (contains(page)) return true;
            }
            return false;
        }
        if (extension == "docx" || extension == "odt") {
            auto text = documents_->wholeDocumentText(path);
            return text && contains(*text);
        }
        return false;
    }

    const std::string& needle_;
    SignalSources* documents_;
    const CancelFlag& flag_;
};

}  // namespace

WalkingContentSearch::WalkingContentSearch(std::shared_ptr<MainLoop> loop, std::shared_ptr<Workers> workers,
                                           std::shared_ptr<SignalSources> documents)
    : loop_(std::move(loop)), workers_(std::move(workers)), documents_(std::move(documents)) {}

void WalkingContentSearch::run(std::string_view text, std::vector<std::string> scopes, Completion completion) {
    cancel();
    const std::string_view trimmed = trimmingSpacesAndTabs(text);
    if (characterCount(trimmed) < kMinimumLength || scopes.empty() || !workers_) {
        completion({});
        return;
    }
    flag_ = std::make_shared<CancelFlag>();
    token_ = TaskToken::make();
    workers_->run(Workers::Priority::userInitiated,
                  [loop = loop_, documents = documents_, flag = flag_, token = token_,
                   needle = foldedForSearch(trimmed), scopes = std::move(scopes),
                   completion = std::move(completion)]() mutable {
                      std::vector<std::string> paths = walk(needle, scopes, documents.get(), *flag);
                      if (flag->isCancelled()) return;
                      loop->post([token, paths = std::move(paths), completion = std::move(completion)]() mutable {
                          if (!token->isCancelled()) completion(std::move(paths));
                      });
                  });
}

void WalkingContentSearch::cancel() {
    if (flag_) flag_->cancel();
    if (token_) token_->cancel();
    flag_.reset();
    token_.reset();
}

std::vector<std::string> WalkingContentSearch::walk(const std::string& needle, const std::vector<std::string>& scopes,
                                                    SignalSources* documents, const CancelFlag& flag) {
    Walk walk(needle, documents, flag);
    for (const std::string& scope : scopes) {
        if (walk.hits.size() >= kMaxResults || flag.isCancelled()) break;
        walk.folder(standardizedPath(scope));
    }
    return std::move(walk.hits);
}

}  // namespace tesselwick
