/*
 * Makes new file cards and regions, and derives a file URL from a card's path. Fields a factory
 * does not set keep the defaults of CanvasItem, such as z 0 for a file card.
 */
#include "Canvas/CanvasItem.h"

#include <utility>

namespace tesselwick {

namespace {

bool isUnreservedInURLPath(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

// Works byte by byte, so a space (0x20) becomes %20 and a two-byte UTF-8 letter becomes two
// escapes. Slashes pass through and keep separating folders.
std::string percentEncodedPath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    // Unsigned, because a byte above 0x7F held in a signed char would be negative and index
    // outside kHex.
    for (unsigned char c : path) {
        if (isUnreservedInURLPath(c)) {
            result += static_cast<char>(c);
        } else {
            result += '%';
            result += kHex[c >> 4];
            result += kHex[c & 15];
        }
    }
    return result;
}

}  // namespace

CanvasItem CanvasItem::file(std::string path, Point origin, Size size, std::optional<std::uint64_t> fileID,
                            std::optional<UUID> sourceID, std::optional<std::string> bookmark) {
    CanvasItem item;
    item.id = UUID::random();
    item.kind = ItemKind::file;
    item.frame = Rect(origin, size);
    item.path = std::move(path);
    item.bookmark = std::move(bookmark);
    item.fileID = fileID;
    item.sourceID = sourceID;
    return item;
}

CanvasItem CanvasItem::region(std::string title, Rect frame, std::optional<CanvasColor> color, bool generated) {
    CanvasItem item;
    item.id = UUID::random();
    item.kind = ItemKind::region;
    item.frame = frame;
    item.z = -1;
    item.text = std::move(title);
    item.color = color;
    item.isGenerated = generated;
    return item;
}

std::optional<std::string> CanvasItem::url() const {
    if (!path) return std::nullopt;
    return "file://" + percentEncodedPath(*path);
}

}  // namespace tesselwick
