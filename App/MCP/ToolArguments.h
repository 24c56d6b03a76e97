#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Canvas/CanvasItem.h"
#include "Files/FileCategory.h"
#include "Foundation/CanvasColor.h"
#include "Foundation/JSONValue.h"
#include "MCP/MCPClient.h"

// The board tools' shared toolkit: argument readers, the resolution of an
// agent's references to cards and groups, card descriptions, counts and
// board order. Internal to App/MCP; a header of its own so tests reach it.
namespace tesselwick {

class BoardController;
class BoardDocument;

// A refusal a tool detects itself. Its message goes to the agent as the
// result's text, with isError set.
class ToolFailure : public std::runtime_error {
public:
    explicit ToolFailure(const std::string& message) : std::runtime_error(message) {}
    explicit ToolFailure(std::string_view message) : std::runtime_error(std::string(message)) {}
};

// A missing or malformed argument; only the readers throw it.
class ArgumentError : public std::runtime_error {
public:
    explicit ArgumentError(const std::string& message) : std::runtime_error(message) {}
};

// One call's "arguments" object. A member of the wrong kind reads as absent
// where absence is allowed.
class Arguments {
public:
    struct Range {
        std::int64_t low;
        std::int64_t high;
    };

    explicit Arguments(JSONValue::Object object = {}) : object_(std::move(object)) {}

    const JSONValue* member(std::string_view key) const;
    // A non-empty text, unchanged (blanks pass); else ArgumentError.
    std::string string(std::string_view key) const;
    std::optional<std::string> optionalString(std::string_view key) const;
    // A text as a list of one; an array's texts; never empty, else ArgumentError.
    std::vector<std::string> strings(std::string_view key) const;
    std::optional<std::vector<std::string>> optionalStrings(std::string_view key) const;
    // The member's whole-number reading, else `fallback`, clamped into `range`.
    std::int64_t integer(std::string_view key, std::int64_t fallback, Range range) const;

private:
    JSONValue::Object object_;
};

inline constexpr std::size_t kMaxFilesPerCall = 500;
inline constexpr std::size_t kListedMisses = 5;
inline constexpr std::size_t kMaxNameCharacters = 80;
inline constexpr std::size_t kMaxAppNameCharacters = 64;

// Card ids for the agent's texts (ids in any letter case, or paths: "~" from
// HOME, then lexically normalised; the disk is never read), each card once at
// its first place. ToolFailure when none are given, more than 500, or any
// text names no file card.
std::vector<UUID> resolveFiles(const std::vector<std::string>& texts, const BoardController& controller);
// A region by id, the word Inbox, or a title ignoring letter case (rows
// included, the Inbox not). ToolFailure when none or several match, or for
// the Inbox where it is not allowed.
UUID resolveGroup(const std::string& text, const BoardController& controller, bool allowInbox);
// The agent's view of a card: id, name, path, kind, modified, bytes, group.
JSONValue describe(const UUID& id, const BoardController& controller);
// File cards nested at any depth below the item.
std::int64_t fileCount(const UUID& id, const BoardController& controller);
// "1 file", "0 files", "12 files".
std::string count(std::int64_t number, std::string_view word);

// Lookups by raw value in any letter case; ToolFailure naming every value.
FileCategory fileKind(const std::string& text);
CanvasColor canvasColor(const std::string& text);

// Reading order by rounded top, then left; stable. A missing id sorts as the
// empty rectangle at the origin.
void sortInBoardOrder(std::vector<UUID>& ids, const BoardDocument& document);

// A region's title, or "Untitled".
std::string titleOf(const CanvasItem& item);
// Letter-case-insensitive equality of user texts.
bool equalIgnoringCase(std::string_view a, std::string_view b);
// The first `n` user-perceived characters.
std::string firstCharacters(std::string_view text, std::size_t n);
// A group name: trimmed of Unicode white space, 1 to 80 characters, else ToolFailure.
std::string groupName(const std::string& text);
// The client's display name made safe for labels, authors and notices:
// control and bidirectional-control characters become U+FFFD, at most 64
// characters.
std::string agentName(const MCPClient& client);

}  // namespace tesselwick
