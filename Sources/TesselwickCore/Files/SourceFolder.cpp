/*
 * Describes a chosen folder: its display name, the test whether a path lies below it, and its JSON
 * form. Paths are compared purely as text, without touching the file system. json() and fromJSON()
 * mirror each other, with the bookmark bytes carried as Base64 and left out when there are none.
 */
#include "Files/SourceFolder.h"

#include "Foundation/Base64.h"

namespace tesselwick {

std::string SourceFolder::name() const {
    // Trailing slashes are dropped first, but one character is kept, so "/a/b/" gives "b" and "/"
    // stays "/".
    std::string_view text = path;
    while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
    auto slash = text.rfind('/');
    if (slash == std::string_view::npos || text.size() == 1) return std::string(text);
    return std::string(text.substr(slash + 1));
}

// With path "/a/b" the prefix is 5 characters long: "/a/b" is too short, "/a/bc" fails on the
// slash, and "/a/b/c/d" leaves "c/d", which counts only with includeSubfolders.
bool SourceFolder::contains(std::string_view candidate) const {
    // The prefix is the path with a "/" appended unless it ends in one,
    // compared in place: callers test every file of a board.
    std::string_view folder = path;
    const bool addsSlash = folder.empty() || folder.back() != '/';
    const std::size_t prefixLength = folder.size() + (addsSlash ? 1 : 0);
    // Keeps both single-character lookups below in range.
    if (candidate.size() < prefixLength) return false;
    // Two single characters before the whole prefix: the folder's slash, and
    // its last character, where sibling folders mostly differ.
    if (addsSlash && candidate[folder.size()] != '/') return false;
    // An empty path has no last character, and size() - 1 would wrap around.
    if (!folder.empty() && candidate[folder.size() - 1] != folder.back()) return false;
    if (!candidate.starts_with(folder)) return false;
    if (includeSubfolders) return true;
    return candidate.substr(prefixLength).find('/') == std::string_view::npos;
}

JSONValue SourceFolder::json() const {
    JSONValue::Object object{
        {"id", id.text()},
        {"path", path},
        {"includeSubfolders", includeSubfolders},
    };
    if (bookmark) object["bookmark"] = base64Encode(*bookmark);
    return object;
}

namespace {

// Treats an explicit null like an absent member. The returned reference points into `value`, so it
// lasts only as long as that does.
const JSONValue& required(const JSONValue& value, std::string_view key) {
    const JSONValue* member = value[key];
    if (!member || member->isNull()) {
        throw JSONDecodeError("SourceFolder: missing \"" + std::string(key) + "\"");
    }
    return *member;
}

}  // namespace

SourceFolder SourceFolder::fromJSON(const JSONValue& value) {
    if (!value.objectValue()) throw JSONDecodeError("SourceFolder: not an object");
    auto idText = required(value, "id").stringValue();
    auto id = idText ? UUID::parse(*idText) : std::nullopt;
    if (!id) throw JSONDecodeError("SourceFolder: \"id\" is not a UUID");
    auto path = required(value, "path").stringValue();
    if (!path) throw JSONDecodeError("SourceFolder: \"path\" is not text");
    auto include = required(value, "includeSubfolders").boolValue();
    if (!include) throw JSONDecodeError("SourceFolder: \"includeSubfolders\" is not a boolean");

    // Positional initialisation: the order must follow the member declarations, with the bookmark
    // before includeSubfolders.
    SourceFolder folder{*id, *path, std::nullopt, *include};
    const JSONValue* bookmark = value["bookmark"];
    // An absent or null bookmark leaves the field empty, but one that is present and malformed
    // rejects the whole folder.
    if (bookmark && !bookmark->isNull()) {
        auto text = bookmark->stringValue();
        auto bytes = text ? base64Decode(*text) : std::nullopt;
        if (!bytes) throw JSONDecodeError("SourceFolder: \"bookmark\" is not Base64");
        folder.bookmark = std::move(*bytes);
    }
    return folder;
}

}  // namespace tesselwick
