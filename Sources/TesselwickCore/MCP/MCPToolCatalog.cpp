/*
 * Builds the descriptions of the board tools and looks tools up by name. Small helpers make the
 * recurring JSON Schema fragments, describe() combines them into one MCPTool for each Tool value,
 * and catalog() runs it over kListed once and keeps the vector. toolNamed() walks the same
 * kListed, so the tools that can be found are the ones that are listed. The schemas only tell a
 * client what to send: nothing here checks the arguments of a call, so the limits and defaults
 * written here must agree with the code that runs the tools.
 */
#include "MCP/MCPToolCatalog.h"

#include <initializer_list>
#include <string>

namespace tesselwick::MCPToolCatalog {
namespace {

using Properties = std::initializer_list<std::pair<std::string, JSONValue>>;

// The file categories and canvas colours, in their declaration order.
const JSONValue::Array& fileKinds() {
    // A static inside a function is built on the first call, and the language makes that safe when
    // several threads arrive at once; it also avoids depending on the order in which globals of
    // different source files are set up.
    static const JSONValue::Array kinds = {"folder", "image", "video",   "audio",       "pdf",   "document", "spreadsheet",
                                           "presentation", "code", "text", "archive", "application", "other"};
    return kinds;
}

const JSONValue::Array& canvasColors() {
    static const JSONValue::Array colors = {"yellow", "orange", "red", "pink", "purple", "blue", "teal", "green", "gray"};
    return colors;
}

const JSONValue& fileList() {
    // Shared by every tool that takes "files", so one edit here changes the contract of all of
    // them, including the "files" inside each row of arrange_rows.
    static const JSONValue list = JSONValue::object({
        {"type", "array"},
        {"items", JSONValue::object({{"type", "string"}})},
        {"description", "File ids from list_files or search_files, or absolute file paths."},
    });
    return list;
}

const JSONValue& groupRef() {
    // Used wherever a group id or name is accepted, except in reorder_files, which also takes a
    // row id and so writes its own text.
    static const JSONValue ref = JSONValue::object({
        {"type", "string"},
        {"description", "A group id from list_groups, or its exact name."},
    });
    return ref;
}

// Every input schema: an object of these properties, nothing else allowed.
JSONValue schema(Properties properties, std::initializer_list<const char*> required) {
    // Both parameters only view temporary arrays that die when the calling expression ends, so
    // their contents are put into JSON values here and the lists themselves are never kept. With
    // no required names, "required" is still written, as an empty array.
    JSONValue::Array names;
    for (const char* name : required) names.emplace_back(name);
    return JSONValue::object({
        {"type", "object"},
        {"properties", JSONValue::object(properties)},
        {"required", std::move(names)},
        {"additionalProperties", false},
    });
}

JSONValue text(const char* description = nullptr) {
    // Without a description the key is left out altogether, and the null pointer never reaches
    // JSONValue.
    if (!description) return JSONValue::object({{"type", "string"}});
    return JSONValue::object({{"type", "string"}, {"description", description}});
}

// JSON Schema counts maxLength in characters, not bytes, so a name of 80 accented letters fits
// although its UTF-8 text is longer than 80 bytes.
JSONValue name80() { return JSONValue::object({{"type", "string"}, {"maxLength", 80}}); }

JSONValue integer(int minimum, int maximum, int defaultValue) {
    // Both bounds are inclusive: integer(1, 500, 100) admits 1 and 500 and announces 100. A
    // schema's "default" is only information for the client and fills nothing in, so the tool's
    // own code must apply the same number when the argument is absent.
    return JSONValue::object({{"type", "integer"}, {"minimum", minimum}, {"maximum", maximum}, {"default", defaultValue}});
}

JSONValue stringArray(const char* description) {
    return JSONValue::object({
        {"type", "array"},
        {"items", JSONValue::object({{"type", "string"}})},
        {"description", description},
    });
}

JSONValue enumeration(const JSONValue::Array& values) {
    return JSONValue::object({{"type", "string"}, {"enum", values}});
}

MCPTool entry(Tool tool, const char* title, bool readOnly, const char* description, JSONValue inputSchema) {
    // The braces fill MCPTool's members in declaration order, which differs from this function's
    // parameter order: the two flags come last there. Reordering the struct would silently swap
    // readOnly and destructive, as both are bool. The last value marks every tool as not
    // destructive.
    return MCPTool{std::string(name(tool)), title, description, std::move(inputSchema), readOnly, false};
}

// Each tool's entry; no default, so a new tool cannot go without one.
MCPTool describe(Tool tool) {
    switch (tool) {
        case Tool::listBoards:
            return entry(tool, "List boards", true,
                "Lists the user's Tesselwick boards, which one is open, and the folders each shows.",
                schema({}, {}));
        case Tool::openBoard:
            return entry(tool, "Open a board", false,
                "Opens a board in Tesselwick. The other tools work on the open board.",
                schema({{"board", text("A board id or exact name from list_boards.")}}, {"board"}));
        case Tool::listGroups:
            return entry(tool, "List groups", true,
                "Lists the open board's groups (with file counts, colors, and nesting) and its Inbox of new files.",
                schema({}, {}));
        // The offset is written by hand because integer() always sets a maximum, and an offset has
        // none. With the default limit of 100, the second page starts at offset 100. All four
        // arguments are optional.
        case Tool::listFiles:
            return entry(tool, "List files", true,
                "Lists files on the open board, or in one group, in board order. Pages with limit and offset.",
                schema({{"group", groupRef()},
                        {"kind", enumeration(fileKinds())},
                        {"limit", integer(1, 500, 100)},
                        {"offset", JSONValue::object({{"type", "integer"}, {"minimum", 0}, {"default", 0}})}},
                       {}));
        // Only "query" is required. "match" is an array whose items are each one of three words,
        // so a client can ask for several kinds of match in one call.
        case Tool::searchFiles:
            return entry(tool, "Search files", true,
                "Finds files on the open board by name, by text inside them, and by meaning (\"tax receipts from "
                "March\"), all on this computer.",
                schema({{"query", text()},
                        {"match", JSONValue::object({
                                      {"type", "array"},
                                      {"items", enumeration({"name", "contents", "meaning"})},
                                      {"description", "Which kinds of match to include. All by default."},
                                  })},
                        {"group", groupRef()},
                        {"limit", integer(1, 100, 25)}},
                       {"query"}));
        case Tool::findSimilar:
            return entry(tool, "Find similar files", true,
                "Finds the files on the open board most like one file, by contents, appearance, type, and folder.",
                schema({{"file", text("A file id or absolute path.")}, {"limit", integer(1, 50, 10)}}, {"file"}));
        case Tool::showInTesselwick:
            return entry(tool, "Show in Tesselwick", true,
                "Brings Tesselwick forward and selects and zooms to files or a group, so the user can see them.",
                schema({{"items", stringArray("File ids or paths, or group ids or names.")}}, {"items"}));
        case Tool::moveFilesToGroup:
            return entry(tool, "Move files to a group", false,
                "Moves file cards into a group on the open board. Only the board changes; files stay where they are on "
                "disk. Undoable in Tesselwick.",
                schema({{"files", fileList()}, {"group", groupRef()}}, {"files", "group"}));
        // The color may be left out; when given it must be one of canvasColors().
        case Tool::createGroup:
            return entry(tool, "Create a group", false,
                "Makes a new group on the open board from file cards. Only the board changes; files stay where they "
                "are. Undoable in Tesselwick.",
                schema({{"name", name80()}, {"files", fileList()}, {"color", enumeration(canvasColors())}},
                       {"name", "files"}));
        case Tool::renameGroup:
            return entry(tool, "Rename a group", false,
                "Renames a group on the open board. Undoable in Tesselwick.",
                schema({{"group", groupRef()}, {"name", name80()}}, {"group", "name"}));
        case Tool::sortInbox:
            return entry(tool, "Sort the Inbox", false,
                "Files new files from the Inbox into their most similar groups on this computer, following the user's "
                "AI sorting rules. Undoable in Tesselwick.",
                schema({}, {}));
        // Each row is itself a schema(), so unknown keys are refused inside a row as well as at
        // the top. A row must have "files" but may go without a "name", while the call needs both
        // "group" and "rows".
        case Tool::arrangeRows:
            return entry(tool, "Arrange a group in rows", false,
                "Lays a group out as labeled rows, in order, each holding any number of its cards in order (for "
                "example rows for Onboarding, Paywall, and Settings screens). Cards you leave out keep a last row. "
                "Only the board changes, and the arrangement before is saved to history.",
                schema({{"group", groupRef()},
                        {"rows", JSONValue::object({
                                     {"type", "array"},
                                     {"items", schema({{"name", name80()}, {"files", fileList()}}, {"files"})},
                                 })}},
                       {"group", "rows"}));
        case Tool::reorderFiles:
            return entry(tool, "Reorder files", false,
                "Puts files first in a group's (or a row's) order, in the order given; the rest follow as they were. "
                "Only the board changes, and the arrangement before is saved to history.",
                schema({{"group", text("A group or row id from list_groups, or its exact name.")},
                        {"files", fileList()}},
                       {"group", "files"}));
        // "per_row" is written by hand because it has no default to announce, and integer() would
        // demand one. The range is 1 to 20, and only "groups" is required.
        case Tool::arrangeGroups:
            return entry(tool, "Arrange groups", false,
                "Lays out the board's top-level groups in reading order: the ones given first, the others after, "
                "per_row to a row. Groups move with everything in them. The arrangement before is saved to history.",
                schema({{"groups", stringArray("Group ids or names in the order wanted.")},
                        {"per_row", JSONValue::object({{"type", "integer"}, {"minimum", 1}, {"maximum", 20}})}},
                       {"groups"}));
        case Tool::listHistory:
            return entry(tool, "List arrangement history", true,
                "Lists the open board's saved arrangements, newest first: one is saved before every change you or the "
                "user make with AI or layout commands, and every ten minutes while the user arranges.",
                schema({{"limit", integer(1, 80, 20)}}, {}));
        case Tool::restoreHistory:
            return entry(tool, "Restore an arrangement", false,
                "Brings back a saved arrangement of the open board (its id from list_history), for example to take "
                "back a change the user didn't like. The current arrangement is saved first, and the user can undo "
                "with Ctrl+Z.",
                schema({{"id", text()}}, {"id"}));
        // Described here in kListed's order, after restore_history, although the enum declares it
        // before arrange_rows. The order of these cases has no effect on the listing.
        case Tool::convertFiles:
            return entry(tool, "Convert files", false,
                "Converts files to another format (for example jpg, png, pdf, mp4). Tesselwick asks the user to allow "
                "it first; new files are saved next to the originals, which aren't changed.",
                schema({{"files", fileList()}, {"format", text("The new file extension, such as jpg.")}},
                       {"files", "format"}));
    }
    // Reached only for a value that is none of the enumerators, and gives an entry with an empty
    // name. catalog() passes only values from kListed, so it never lists such an entry.
    return {};
}

}  // namespace

// A linear scan is enough for a list this short. The header's static_assert proves that kListed
// holds every named tool once, so a miss means that no tool has the name; an empty text finds
// nothing either, since each listed tool has a name that isn't empty.
std::optional<Tool> toolNamed(std::string_view wanted) {
    for (Tool tool : kListed) {
        if (name(tool) == wanted) return tool;
    }
    return std::nullopt;
}

const std::vector<MCPTool>& catalog() {
    // The lambda runs once, during the static's initialization, so the vector can be const and
    // later calls return the same object. The reference stays valid until the program's statics
    // are destroyed, and threads can read it without a lock.
    static const std::vector<MCPTool> tools = [] {
        std::vector<MCPTool> listed;
        for (Tool tool : kListed) listed.push_back(describe(tool));
        return listed;
    }();
    return tools;
}

}  // namespace tesselwick::MCPToolCatalog
