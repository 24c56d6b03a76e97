/*
 * Reads one folder's entries in bulk, keeps the subfolders worth watching and sorts them by name.
 * Names sit end to end in one buffer, and the sorted records point into it by offset. The
 * descriptor stays open after listing, so the check by name works relative to that folder until
 * the next listing or destruction closes it.
 */
#include "Platform/SubfolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "Files/FolderScanner.h"

namespace tesselwick {

namespace {

constexpr std::size_t kEntriesBuffer = 32 * 1024;

// A failed stat answers yes, and the short circuit then keeps the unfilled `info` from being read.
bool mayHoldFolders(int statResult, const struct stat& info) { return statResult != 0 || info.st_nlink != 2; }

}  // namespace

SubfolderListing::~SubfolderListing() { close(); }

bool SubfolderListing::isWatchedName(std::string_view name) {
    return !name.empty() && name.front() != '.' && !FolderScanner::isSkippedDirectoryName(name);
}

bool SubfolderListing::mayHoldFolders(const std::string& path) {
    struct stat info;
    const int result = lstat(path.c_str(), &info);
    return tesselwick::mayHoldFolders(result, info);
}

bool SubfolderListing::mayHoldFolders(const char* name) const {
    struct stat info;
    const int result = fstatat(fd_, name, &info, AT_SYMLINK_NOFOLLOW);
    return tesselwick::mayHoldFolders(result, info);
}

void SubfolderListing::list(const std::string& path, bool isRoot) {
    close();
    names_.clear();
    order_.clear();
    // On failure the listing is left empty, as both containers were cleared above.
    fd_ = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW));
    if (fd_ < 0) return;
    read();
    std::sort(order_.begin(), order_.end(), [&](const Name& left, const Name& right) {
        if (left.prefix != right.prefix) return left.prefix < right.prefix;
        return std::string_view(names_.data() + left.offset, left.size) <
               std::string_view(names_.data() + right.offset, right.size);
    });
}

void SubfolderListing::read() {
    entries_.resize(kEntriesBuffer);
    for (;;) {
        const ssize_t filled = getdents64(fd_, entries_.data(), entries_.size());
        // Zero is the end and negative an error; names already read are kept either way.
        if (filled <= 0) return;
        for (ssize_t at = 0; at < filled;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(entries_.data() + at);
            at += entry->d_reclen;
            if (!isWatchedName(entry->d_name)) continue;
            bool isFolder = entry->d_type == DT_DIR;
            // Some file systems don't report a type here, so the entry itself is asked.
            if (entry->d_type == DT_UNKNOWN) {
                struct stat info;
                isFolder = fstatat(fd_, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
            }
            if (isFolder) add(entry->d_name);
        }
    }
}

void SubfolderListing::add(std::string_view name) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        // The first byte lands highest, so numeric order is byte order: "ab" gives
        // 0x6162000000000000, below "abc" at 0x6162630000000000. The unsigned cast stops bytes
        // above 0x7F from sign-extending.
        prefix = prefix << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    }
    // An offset stays valid when the append below reallocates the buffer.
    order_.push_back(Name{prefix, static_cast<std::uint32_t>(names_.size()), static_cast<std::uint32_t>(name.size())});
    names_.append(name);
    names_.push_back('\0');
}

void SubfolderListing::close() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a repeated close do nothing.
    fd_ = -1;
}

}  // namespace tesselwick
