#include "Files/FolderWalk.h"

#include <fcntl.h>

#include <cstdint>
#include <system_error>

#include "Files/DirectoryEntries.h"
#include "Files/FolderScanner.h"

namespace tesselwick {

namespace {

// How many entries helpers may hold read ahead of the walk, so a tree far
// larger than the limit is not read whole while the walk waits on one folder.
constexpr std::int64_t kReadAheadEntries = 4096;

// The most files the walk can still take from one folder, counting the one
// that shows the limit was reached.
std::int64_t filesStillWanted(std::int64_t limit, std::size_t taken) {
    const auto have = static_cast<std::int64_t>(taken);
    if (limit <= have) return 1;
    return limit - have == INT64_MAX ? INT64_MAX : limit - have + 1;
}

std::shared_ptr<DIR> openChild(DIR* parent, const std::string& name) {
    // O_NOFOLLOW: a folder swapped for a link after it was read is not entered.
    return std::shared_ptr<DIR>(openDirectory(dirfd(parent), name.c_str(), O_NOFOLLOW).release(),
                                DirectoryCloser());
}

}  // namespace

FolderWalk::FolderWalk(std::int64_t limit, const FileInfoReader& reader, int helperThreads)
    : limit_(limit), reader_(reader), helperCount_(helperThreads) {}

FolderWalk::~FolderWalk() { stopHelpers(); }

bool FolderWalk::walk(std::shared_ptr<DIR> root, const std::string& path) {
    auto folder = std::make_shared<Folder>();
    folder->directory = std::move(root);
    folder->path = path;
    folder->state = State::reading;
    read(*folder, filesStillWanted(limit_, files_.size()), false);
    folder->state = State::read;
    if (!waiting_.empty()) startHelpers(helperCount_);
    const bool complete = walkFolder(*folder);
    stopHelpers();
    return complete;
}

bool FolderWalk::walkFolder(Folder& folder) {
    for (auto& entry : folder.entries) {
        if (!entry.folder) {
            if (static_cast<std::int64_t>(files_.size()) >= limit_) return false;
            files_.push_back(std::move(entry.file));
            continue;
        }
        obtain(entry.folder);
        if (!walkFolder(*entry.folder)) return false;
        entry.folder.reset();  // its listing is spent
    }
    return true;
}

// Makes the folder's entries ready: a helper's listing when it has one, else
// the walk's own read, which fails only where a read without helpers would.
void FolderWalk::obtain(const FolderRef& folder) {
    std::unique_lock lock(mutex_);
    for (;;) {
        switch (folder->state) {
            case State::read: {
                const bool wasFull = bufferedEntries_ >= kReadAheadEntries;
                bufferedEntries_ -= static_cast<std::int64_t>(folder->entries.size());
                const bool roomMade = wasFull && bufferedEntries_ < kReadAheadEntries;
                lock.unlock();
                if (roomMade) workChanged_.notify_all();
                return;
            }
            case State::reading:
                // Rather than idle, read ahead like a helper while one reads this folder.
                if (FolderRef other = takeWaiting()) {
                    lock.unlock();
                    readAhead(other);
                    lock.lock();
                } else {
                    folderRead_.wait(lock);
                }
                continue;
            case State::abandoned:
            case State::waiting:
                folder->state = State::reading;
                lock.unlock();
                read(*folder, filesStillWanted(limit_, files_.size()), false);
                return;
        }
    }
}

// Lists the folder's visible entries in name order, up to `fileCap` files: no
// walk takes more than limit + 1 files from one folder. Subfolders to walk are
// queued for the helpers. False when a helper could not finish the read.
bool FolderWalk::read(Folder& folder, std::int64_t fileCap, bool byHelper) {
    std::shared_ptr<DIR> directory = folder.directory;
    if (!directory) directory = openChild(folder.parent.get(), folder.name);
    if (!directory) return !byHelper;  // passed over, like any unreadable subfolder

    const int fd = dirfd(directory.get());
    std::vector<FolderRef> children;
    std::int64_t files = 0;
    auto names = sortedVisibleNames(directory.get());
    folder.entries.reserve(names.size());
    for (auto& name : names) {
        if (files >= fileCap) break;
        if (byHelper && stopping_.load(std::memory_order_relaxed)) return false;
        auto info = reader_.readEntry(fd, name, childPath(folder.path, name));
        if (!info) continue;
        if (!info->isDirectory || info->isPackage) {
            folder.entries.push_back({std::move(*info), nullptr});
            ++files;
            continue;
        }
        if (FolderScanner::isSkippedDirectoryName(info->name)) continue;
        auto child = std::make_shared<Folder>();
        child->parent = directory;
        child->name = std::move(name);
        child->path = std::move(info->path);
        child->position = folder.position;
        child->position.push_back(static_cast<std::uint32_t>(folder.entries.size()));
        folder.entries.push_back({FileInfo{}, child});
        children.push_back(std::move(child));
    }
    // Kept until now so that the walk can still open a folder a helper gave up.
    folder.parent.reset();
    folder.directory.reset();
    enqueue(std::move(children));
    return true;
}

void FolderWalk::enqueue(std::vector<FolderRef> children) {
    if (children.empty()) return;
    const std::size_t count = children.size();
    {
        std::lock_guard lock(mutex_);
        for (auto& child : children) waiting_.push(std::move(child));
    }
    if (count == 1) {
        workChanged_.notify_one();
    } else {
        workChanged_.notify_all();
    }
}

void FolderWalk::startHelpers(int count) {
    for (int index = 0; index < count; ++index) {
        try {
            helpers_.emplace_back([this] { helperLoop(); });
        } catch (const std::system_error&) {
            break;  // fewer helpers; the walk reads whatever they don't
        }
    }
}

void FolderWalk::helperLoop() {
    while (FolderRef folder = claimNext()) readAhead(folder);
}

// Reads a folder for the walk to take later; a read that could not finish
// leaves the folder to the walk.
void FolderWalk::readAhead(const FolderRef& folder) {
    bool complete = false;
    try {
        complete = read(*folder, filesStillWanted(limit_, 0), true);
    } catch (...) {
        complete = false;
    }
    {
        std::lock_guard lock(mutex_);
        if (complete) {
            folder->state = State::read;
            bufferedEntries_ += static_cast<std::int64_t>(folder->entries.size());
        } else {
            folder->entries.clear();
            folder->state = State::abandoned;
        }
    }
    folderRead_.notify_one();  // only the walk waits there
}

// The earliest waiting folder in walk order when the read-ahead allowance has
// room, marked as being read; none otherwise. Called with the lock held.
FolderWalk::FolderRef FolderWalk::takeWaiting() {
    while (!waiting_.empty() && waiting_.top()->state != State::waiting) waiting_.pop();
    if (waiting_.empty() || bufferedEntries_ >= kReadAheadEntries) return nullptr;
    FolderRef folder = waiting_.top();
    waiting_.pop();
    folder->state = State::reading;
    return folder;
}

// The next folder for a helper, or none once the walk is done.
FolderWalk::FolderRef FolderWalk::claimNext() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) return nullptr;
        if (FolderRef folder = takeWaiting()) return folder;
        workChanged_.wait(lock);
    }
}

void FolderWalk::stopHelpers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workChanged_.notify_all();
    for (auto& helper : helpers_) helper.join();
    helpers_.clear();
}

}  // namespace tesselwick
