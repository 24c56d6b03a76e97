#include "Platform/FileAttributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <array>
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

std::vector<std::string> readFileTags(const char* path) {
    std::array<char, 512> small;
    ssize_t length = lgetxattr(path, kTagsAttribute, small.data(), small.size());
    if (length >= 0) return splitTags(std::string_view(small.data(), static_cast<std::size_t>(length)));
    if (errno != ERANGE) return {};
    // Larger than the first buffer: ask for the size; it may change between calls.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ssize_t needed = lgetxattr(path, kTagsAttribute, nullptr, 0);
        if (needed <= 0) return {};
        std::string buffer(static_cast<std::size_t>(needed), '\0');
        length = lgetxattr(path, kTagsAttribute, buffer.data(), buffer.size());
        if (length >= 0) return splitTags(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
        if (errno != ERANGE) return {};
    }
    return {};
}

}  // namespace tesselwick
