#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tesselwick {

// The watched folders directly inside one folder, in name order, read while the
// folder stays open and never through a link. One listing's buffers serve the
// next, so listing many folders in turn allocates next to nothing.
class SubfolderListing {
public:
    SubfolderListing() = default;
    ~SubfolderListing();
    SubfolderListing(const SubfolderListing&) = delete;
    SubfolderListing& operator=(const SubfolderListing&) = delete;

    // Scans never enter hidden folders nor these, so changes inside them need no rescan.
    static bool isWatchedName(std::string_view name);
    // Where the file system keeps a folder's link count at 2 plus its subfolders
    // (ext4, xfs, tmpfs), 2 means there is nothing to list. Asked after the
    // folder's watch is in place, so a subfolder made meanwhile is either counted
    // here or reported by the watch.
    static bool mayHoldFolders(const std::string& path);

    // Lists a folder, closing the one listed before; a root given may be a link.
    void list(const std::string& path, bool isRoot);
    std::size_t size() const { return order_.size(); }
    // The i-th name, ending in a nul.
    const char* name(std::size_t i) const { return names_.data() + order_[i].offset; }
    std::string_view nameView(std::size_t i) const { return {name(i), order_[i].size}; }
    // Whether a subfolder may hold folders, looked up from the listed folder rather than from the root.
    bool mayHoldFolders(const char* name) const;

private:
    // Sorting on the first eight bytes as a number leaves few names to compare in full.
    struct Name {
        std::uint64_t prefix;
        std::uint32_t offset;
        std::uint32_t size;
    };

    void read();
    void add(std::string_view name);
    void close();

    int fd_ = -1;
    std::vector<char> entries_;
    std::string names_;
    std::vector<Name> order_;
};

}  // namespace tesselwick
