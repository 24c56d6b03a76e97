#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Foundation/UUID.h"
#include "Shelf/Model/PathList.h"

namespace tesselwick {

class BoardController;
class BoardDocument;
class ShelfController;
struct FileInfo;
struct PinnedFile;
struct SourceFolder;

// One list of files on the Shelf: the pins, the board's recent files, its
// Inbox, one source folder or one group. Files are absolute paths in display order.
struct ShelfCollection {
    struct Kind {
        enum class Case { folder, group, pinned, recent, inbox };
        Case which = Case::pinned;
        UUID uuid;  // the folder's or group's id; unused otherwise

        static Kind folder(UUID id) { return {Case::folder, id}; }
        static Kind group(UUID id) { return {Case::group, id}; }
        static Kind pinned() { return {Case::pinned, UUID{}}; }
        static Kind recent() { return {Case::recent, UUID{}}; }
        static Kind inbox() { return {Case::inbox, UUID{}}; }
        friend bool operator==(const Kind& a, const Kind& b) {
            if (a.which != b.which) return false;
            return (a.which != Case::folder && a.which != Case::group) || a.uuid == b.uuid;
        }
    };

    static constexpr int kRecentLimit = 24;
    static constexpr int kFolderLimit = 24;

    Kind kind;
    std::string title;
    std::optional<std::string> symbol;  // absent for folders and groups
    PathList urls;

    // "folder-<UUID>", "<UUID>" for a group, "pinned", "recent" or "inbox".
    std::string id() const;
    friend bool operator==(const ShelfCollection&, const ShelfCollection&) = default;

    // The folder's newest listable files on the board: by creation date (else
    // modification date, else last), equal dates by path; at most `limit`.
    static ShelfCollection latest(const SourceFolder& folder, std::span<const FileInfo* const> files,
                                  const BoardDocument& document, int limit);
    // Pinned; then, with a board, Recent, the Inbox when it holds files, one
    // per source folder and one per group with files.
    static std::vector<ShelfCollection> collections(const ShelfController& shelf, const BoardController* board);
    static std::vector<ShelfCollection> collections(const std::vector<PinnedFile>& pinned,
                                                    const BoardController* board);
};

}  // namespace tesselwick
