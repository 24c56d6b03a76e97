#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesselwick {

// A file pinned to the Shelf: its standardized path and the bookmark stored
// with it, if any. Identified by its path.
struct PinnedFile {
    std::string path;
    std::optional<std::string> bookmark;  // bytes

    const std::string& id() const { return path; }
    friend bool operator==(const PinnedFile&, const PinnedFile&) = default;

    // The stored form: a compact JSON array of {"path", "bookmark"} objects,
    // the bookmark in standard Base64, left out when there is none.
    static std::string encodeList(const std::vector<PinnedFile>& pins);
    // None unless the bytes are such an array: every element an object with a
    // string "path" and, when present and not null, a "bookmark" of valid
    // Base64 text. Unknown members are ignored.
    static std::optional<std::vector<PinnedFile>> decodeList(std::string_view bytes);
};

}  // namespace tesselwick
