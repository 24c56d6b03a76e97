#include "Platform/FileAttributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace tesselwick {

namespace {

Date dateOf(const struct statx_timestamp& time) {
    return Date::fromUnixTime(static_cast<double>(time.tv_sec) + time.tv_nsec / 1e9);
}

FileAttributes::Kind kindOf(std::uint16_t mode) {
    if (S_ISREG(mode)) return FileAttributes::Kind::regular;
    if (S_ISDIR(mode)) return FileAttributes::Kind::directory;
    if (S_ISLNK(mode)) return FileAttributes::Kind::symbolicLink;
    return FileAttributes::Kind::other;
}

std::vector<std::string> splitTags(std::string_view text) {
    std::vector<std::string> tags;
    while (!text.empty()) {
        auto comma = text.find(',');
        auto tag = text.substr(0, comma);
        if (!tag.empty()) tags.emplace_back(tag);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return tags;
}

constexpr const char* kTagsAttribute = "user.xdg.tags";

// getxattrat (Linux 6.13) reads an attribute relative to an open directory,
// so a scan neither walks the whole path again nor passes through a link
// swapped in above the entry. Older kernels answer ENOSYS (and system-call
// filters EPERM); lgetxattr on the path serves there.
#if defined(__x86_64__) || defined(__aarch64__)
constexpr long kGetXattrAt = 464;
#else
constexpr long kGetXattrAt = -1;
#endif

struct XattrArguments {
    std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
};

std::atomic<bool> relativeReadUnsupported{kGetXattrAt < 0};

// Like lgetxattr; -1 with ENOSYS when the kernel has no relative read.
ssize_t getTagsAttribute(int directoryFD, const char* name, char* buffer, std::size_t size) {
    if (relativeReadUnsupported.load(std::memory_order_relaxed)) {
        errno = ENOSYS;
        return -1;
    }
    XattrArguments arguments{reinterpret_cast<std::uintptr_t>(buffer), static_cast<std::uint32_t>(size), 0};
    long length = syscall(kGetXattrAt, directoryFD, name, AT_SYMLINK_NOFOLLOW, kTagsAttribute,
                          &arguments, sizeof arguments);
    // Sandboxes that filter unknown system calls answer EPERM rather than ENOSYS.
    if (length < 0 && (errno == ENOSYS || errno == EPERM)) {
        relativeReadUnsupported.store(true, std::memory_order_relaxed);
        errno = ENOSYS;
    }
    return length;
}

}  // namespace

std::optional<FileAttributes> FileAttributes::read(int directoryFD, const char* name) {
    struct statx status {};
    const unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_INO | STATX_BTIME;
    if (statx(directoryFD, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &status) != 0) {
        return std::nullopt;
    }
    FileAttributes attributes;
    attributes.kind = kindOf(status.stx_mode);
    attributes.size = static_cast<std::int64_t>(status.stx_size);
    attributes.modified = dateOf(status.stx_mtime);
    if (status.stx_mask & STATX_BTIME) attributes.created = dateOf(status.stx_btime);
    attributes.inode = status.stx_ino;
    return attributes;
}

std::vector<std::string> readFileTags(int directoryFD, const char* name, const char* path) {
    auto get = [&](char* buffer, std::size_t size) -> ssize_t {
        ssize_t length = getTagsAttribute(directoryFD, name, buffer, size);
        if (length < 0 && errno == ENOSYS) length = lgetxattr(path, kTagsAttribute, buffer, size);
        return length;
    };
    std::array<char, 512> small;
    ssize_t length = get(small.data(), small.size());
    if (length >= 0) return splitTags(std::string_view(small.data(), static_cast<std::size_t>(length)));
    if (errno != ERANGE) return {};
    // Larger than the first buffer: ask for the size; it may change between calls.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ssize_t needed = get(nullptr, 0);
        if (needed <= 0) return {};
        std::string buffer(static_cast<std::size_t>(needed), '\0');
        length = get(buffer.data(), buffer.size());
        if (length >= 0) return splitTags(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
        if (errno != ERANGE) return {};
    }
    return {};
}

}  // namespace tesselwick
