/*
 * Holds the paths that still need a look in `due_` and clears them by reading the files in
 * parallel through `reader_`. Each naming gives its path a fresh number from `named_`, and a path
 * leaves `due_` only if that number is unchanged after its read. `lock_` guards both and is
 * released before a read, so paths can be named while files are being read.
 */
#include "Platform/ContentIndexer.h"

#include <algorithm>

#include "Platform/ContentText.h"
#include "Runtime/ConcurrentPerform.h"

namespace tesselwick {

ContentIndexer::ContentIndexer(std::shared_ptr<ContentReader> reader) : reader_(std::move(reader)) {}

void ContentIndexer::due(const std::vector<std::string>& paths) {
    std::lock_guard guard(lock_);
    for (const std::string& path : paths) {
        // The counter is shared by all paths: naming a, b, then a again leaves b at 2 and a at 3.
        if (ContentText::kindOf(path) != ContentText::Kind::none) due_[path] = ++named_;
    }
}

void ContentIndexer::update(const std::vector<std::string>& paths, const CancelFlag& flag) {
    if (paths.empty() || !reader_->index().isWorking()) return;
    concurrentPerform(paths.size(), [&](std::size_t i) {
        // Checked before each file, so after a cancel the files not yet started are skipped and
        // stay due.
        if (!flag.isCancelled()) updateOne(paths[i], flag);
    });
}

bool ContentIndexer::updateDueUnder(const std::vector<std::string>& folders, const CancelFlag& flag) {
    const std::vector<std::string> paths = dueUnder(folders);
    update(paths, flag);
    return !paths.empty();
}

std::vector<std::string> ContentIndexer::dueUnder(const std::vector<std::string>& folders) {
    std::vector<std::string> paths;
    std::lock_guard guard(lock_);
    for (const std::string& folder : folders) {
        // The closing slash keeps the folder /a/b from matching /a/bc/x.
        const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
        for (auto entry = due_.lower_bound(prefix); entry != due_.end() && entry->first.starts_with(prefix); ++entry)
            paths.push_back(entry->first);
    }
    // Nested folders name some files twice.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

void ContentIndexer::updateOne(const std::string& path, const CancelFlag& flag) {
    std::optional<std::uint64_t> naming;
    {
        // The number is taken before the read, since only namings up to here are surely covered by
        // it.
        std::lock_guard guard(lock_);
        if (auto entry = due_.find(path); entry != due_.end()) naming = entry->second;
    }
    const std::optional<ContentReader::Reading> reading = reader_->bring(path, flag);
    // What could not be read now stays due, so the next search reads it again.
    if (!naming || !reading || reading->outcome == ContentReader::Reading::Outcome::unavailable) return;
    std::lock_guard guard(lock_);
    // Named as 3 before the read and as 4 during it, the path stays due, because the read may have
    // missed the later change.
    if (auto entry = due_.find(path); entry != due_.end() && entry->second == *naming) due_.erase(entry);
}

}  // namespace tesselwick
