#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "MCP/MCPTool.h"

namespace tesselwick {

// The board tools as "tools/list" shows them. The app's tool provider lists
// exactly these and dispatches on `Tool`; outside agents read them as the
// contract, so names, texts, limits and defaults are fixed.
namespace MCPToolCatalog {

// Every board tool; the declaration order is the dispatcher's. A new tool
// gets its name below, its description in the catalog and its place in
// `kListed`; the switches on `Tool` without a default name the rest.
enum class Tool {
    listBoards,
    openBoard,
    listGroups,
    listFiles,
    searchFiles,
    findSimilar,
    showInTesselwick,
    moveFilesToGroup,
    createGroup,
    renameGroup,
    sortInbox,
    convertFiles,
    arrangeRows,
    reorderFiles,
    arrangeGroups,
    listHistory,
    restoreHistory,
};

// The tool's MCP name; empty for a value that is no tool.
constexpr std::string_view name(Tool tool) {
    switch (tool) {
        case Tool::listBoards: return "list_boards";
        case Tool::openBoard: return "open_board";
        case Tool::listGroups: return "list_groups";
        case Tool::listFiles: return "list_files";
        case Tool::searchFiles: return "search_files";
        case Tool::findSimilar: return "find_similar";
        case Tool::showInTesselwick: return "show_in_tesselwick";
        case Tool::moveFilesToGroup: return "move_files_to_group";
        case Tool::createGroup: return "create_group";
        case Tool::renameGroup: return "rename_group";
        case Tool::sortInbox: return "sort_inbox";
        case Tool::convertFiles: return "convert_files";
        case Tool::arrangeRows: return "arrange_rows";
        case Tool::reorderFiles: return "reorder_files";
        case Tool::arrangeGroups: return "arrange_groups";
        case Tool::listHistory: return "list_history";
        case Tool::restoreHistory: return "restore_history";
    }
    return {};
}

// How many tools there are: the cases that have a name, counted from the first.
constexpr std::size_t toolCount() {
    std::size_t count = 0;
    while (!name(static_cast<Tool>(count)).empty()) ++count;
    return count;
}

// The catalog's order, which is not the dispatcher's: "convert_files" comes last.
inline constexpr std::array kListed{
    Tool::listBoards,
    Tool::openBoard,
    Tool::listGroups,
    Tool::listFiles,
    Tool::searchFiles,
    Tool::findSimilar,
    Tool::showInTesselwick,
    Tool::moveFilesToGroup,
    Tool::createGroup,
    Tool::renameGroup,
    Tool::sortInbox,
    Tool::arrangeRows,
    Tool::reorderFiles,
    Tool::arrangeGroups,
    Tool::listHistory,
    Tool::restoreHistory,
    Tool::convertFiles,
};

// Every tool is listed, once: none can be dispatched but not listed.
constexpr bool listsEveryToolOnce() {
    if (kListed.size() != toolCount()) return false;
    std::array<bool, kListed.size()> seen{};
    for (Tool tool : kListed) {
        const auto index = static_cast<std::size_t>(tool);
        if (index >= seen.size() || seen[index]) return false;
        seen[index] = true;
    }
    return true;
}
static_assert(listsEveryToolOnce(), "every Tool has a name and a place in kListed");

// The tool of exactly that name (case-sensitive); none for any other text.
std::optional<Tool> toolNamed(std::string_view wanted);

// The listed tools' descriptions, in `kListed` order. Built once on first use
// and never changed.
const std::vector<MCPTool>& catalog();

}  // namespace MCPToolCatalog

}  // namespace tesselwick
