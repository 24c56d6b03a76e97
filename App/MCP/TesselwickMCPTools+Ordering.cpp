/*
 * Arranges cards in rows, cards in a group and groups on the board, and lists or restores saved
 * arrangements. runOrdering finds the open board and passes it to the handler for the tool. The
 * three arranging handlers check and resolve their arguments first and edit only inside the
 * callback given to change, so a refused argument leaves the arrangement as it was. arrangeRows
 * and reorderFiles then read the document again, so their answers show the result and not the
 * request. The two history handlers share snapshotsOf.
 */
#include <algorithm>
#include <set>

#include "MCP/TesselwickMCPTools.h"
#include "MCP/ToolTexts.h"
#include "Model/AppModel.h"

namespace tesselwick {
namespace {

// The most card ids that reorderFiles lists in its answer: a group of 250 cards is reordered as
// asked, but only its first 100 ids are returned.
constexpr std::size_t kListedOrder = 100;

// A row of "rows": its title cut to 80 characters, and its file texts.
BoardDocument::RowPlan rowPlan(const JSONValue& element, std::vector<std::string>& texts) {
    BoardDocument::RowPlan row;
    if (const JSONValue* name = element["name"]) {
        if (const std::string* text = name->textValue()) row.title = firstCharacters(*text, kMaxNameCharacters);
    }
    // The caller reuses one vector for all rows. Without clearing it, a row that has no "files"
    // would take over the files of the row before.
    texts.clear();
    if (const JSONValue* files = element["files"]) {
        if (const JSONValue::Array* array = files->arrayValue()) {
            for (const JSONValue& file : *array) {
                // Entries that aren't text are skipped without an error, just as a name that isn't
                // text leaves the row without a title from here.
                if (const std::string* text = file.textValue()) texts.push_back(*text);
            }
        }
    }
    return row;
}

// The snapshots of the board, newest first; none when the store fails.
std::vector<BoardSnapshot> snapshotsOf(const BoardController& board) {
    try {
        return board.store()->snapshots(board.record.get().id);
    } catch (const std::exception&) {
        // To the callers a failing store looks like a board without history: listHistory returns
        // an empty list and restoreHistory finds no such arrangement.
        return {};
    }
}

}  // namespace

JSONValue TesselwickMCPTools::runOrdering(Tool tool, const Arguments& arguments, const std::string& app) {
    // The handlers take a plain reference, so this shared pointer keeps the board alive until they
    // return.
    std::shared_ptr<BoardController> board = openBoard();
    switch (tool) {
        case Tool::arrangeRows: return arrangeRows(*board, arguments, app);
        case Tool::reorderFiles: return reorderFiles(*board, arguments, app);
        case Tool::arrangeGroups: return arrangeGroups(*board, arguments, app);
        case Tool::listHistory: return listHistory(*board, arguments);
        case Tool::restoreHistory: return restoreHistory(*board, arguments, app);
        // Any other tool leaves the switch and ends in the Failure below.
        default: break;
    }
    throw Failure(ToolTexts::notAnOrderingTool);
}

JSONValue TesselwickMCPTools::arrangeRows(BoardController& board, const Arguments& arguments, const std::string& app) {
    const BoardDocument& document = board.document();
    const UUID group = resolveGroup(arguments.string("group"), board, false);
    // A row is itself a region, so it could be named as the group; rows within a row are refused.
    if (document.find(group)->role == RegionRole::row) throw Failure(ToolTexts::thatsARow);
    const JSONValue* rowsMember = arguments.member("rows");
    const JSONValue::Array* elements = rowsMember ? rowsMember->arrayValue() : nullptr;
    // A missing member, one that isn't an array and an empty array all end in the same message.
    if (!elements || elements->empty()) throw Failure(ToolTexts::rowsNeeded);

    const std::vector<UUID> nested = document.descendants(group);
    // Takes in cards at any depth below the group, so a card that already sits in one of its rows
    // can be placed in another.
    const std::set<UUID> members(nested.begin(), nested.end());
    std::vector<BoardDocument::RowPlan> plan;
    std::vector<std::string> texts;
    for (const JSONValue& element : *elements) {
        BoardDocument::RowPlan row = rowPlan(element, texts);
        // A row without files is kept in the plan with no cards; resolveFiles is not called with
        // an empty list.
        if (!texts.empty()) row.cards = resolveFiles(texts, board);
        std::vector<std::string> outside;
        for (const UUID& card : row.cards) {
            if (!members.count(card)) outside.push_back(card.text());
        }
        if (!outside.empty()) {
            // The min is needed because resize also grows: with fewer misses than the cap, it
            // would pad the message with empty ids.
            outside.resize(std::min(outside.size(), kListedMisses));
            std::string listed;
            for (const std::string& id : outside) listed += (listed.empty() ? "" : ", ") + id;
            throw Failure(ToolTexts::notInThisGroup(listed));
        }
        plan.push_back(std::move(row));
    }
    const std::string title = titleOf(*document.find(group));

    change(board, app, ToolTexts::arrangedRowsIn(title), true, [&]() -> std::optional<std::string> {
        board.arrangeRows(group, plan, std::string(ToolTexts::arrangeRowsEdit));
        // Counted from the document after the edit, not from the plan, so the sentence gives the
        // rows that are really there.
        const auto rows = static_cast<std::int64_t>(document.rowIDs(group).size());
        return ToolTexts::arrangedIn(title, count(rows, "row"));
    });
    JSONValue::Array rows;
    // Relies on `document` referring to the board's live document, which by now holds the new
    // rows.
    for (const UUID& row : document.rowIDs(group)) {
        const CanvasItem* item = document.find(row);
        rows.push_back(JSONValue::object({
            {"id", row.text()},
            {"name", item && item->text ? *item->text : std::string()},
            {"files", static_cast<std::int64_t>(document.gridOrder(row).size())},
        }));
    }
    return JSONValue::object({{"group", title}, {"rows", std::move(rows)}});
}

JSONValue TesselwickMCPTools::reorderFiles(BoardController& board, const Arguments& arguments, const std::string& app) {
    const BoardDocument& document = board.document();
    const UUID group = resolveGroup(arguments.string("group"), board, true);
    // Tested before the grid check so that a group laid out in rows gets its own explanation.
    if (document.isRowsGroup(group)) throw Failure(ToolTexts::laidOutInRows);
    if (!document.isGridRegion(group)) throw Failure(ToolTexts::onlyGroupsOfCards);
    const std::vector<UUID> cards = resolveFiles(arguments.strings("files"), board);
    const std::string title = titleOf(*document.find(group));

    change(board, app, ToolTexts::reordered(title), true, [&]() -> std::optional<std::string> {
        board.reorderCards(group, cards, std::string(ToolTexts::reorderEdit));
        return ToolTexts::reordered(title);
    });
    JSONValue::Array order;
    // The order as it stands after the edit, which can include cards that the caller didn't name.
    for (const UUID& card : document.gridOrder(group)) {
        if (order.size() == kListedOrder) break;
        order.emplace_back(card.text());
    }
    return JSONValue::object({{"group", title}, {"order", std::move(order)}});
}

JSONValue TesselwickMCPTools::arrangeGroups(BoardController& board, const Arguments& arguments,
                                            const std::string& app) {
    const std::vector<std::string> names = arguments.strings("groups");
    std::vector<UUID> groups;
    groups.reserve(names.size());
    // All names are resolved before the edit starts, in the order given, which is the order passed
    // to the board.
    for (const std::string& name : names) groups.push_back(resolveGroup(name, board, false));
    std::optional<int> perRow;
    if (const JSONValue* member = arguments.member("per_row")) {
        // Clamped while still 64 bits wide, so the cast to int can't lose anything: 0 becomes 1
        // and 50 becomes 20. A value that isn't an integer leaves the choice to the board, as if
        // it were absent.
        if (auto value = member->intValue()) perRow = static_cast<int>(std::clamp<std::int64_t>(*value, 1, 20));
    }

    change(board, app, ToolTexts::arrangedTheGroups, true, [&]() -> std::optional<std::string> {
        board.arrangeGroups(groups, perRow, std::string(ToolTexts::arrangeGroupsEdit));
        // The board may have no canvas, in which case the groups are arranged without a change of
        // view.
        if (auto canvas = board.canvas()) canvas->zoomToFit(true);
        return std::string(ToolTexts::arrangedTheBoardsGroups);
    });
    // Counts the names as given, so a group named twice counts twice.
    return JSONValue::object({{"arranged", static_cast<std::int64_t>(names.size())}});
}

JSONValue TesselwickMCPTools::listHistory(BoardController& board, const Arguments& arguments) {
    const std::int64_t limit = arguments.integer("limit", 20, {1, 80});
    JSONValue::Array history;
    for (const BoardSnapshot& snapshot : snapshotsOf(board)) {
        // The snapshots come newest first, so stopping at the limit drops the oldest.
        if (static_cast<std::int64_t>(history.size()) == limit) break;
        history.push_back(JSONValue::object({
            {"id", snapshot.id.text()},
            {"label", snapshot.label},
            {"by", snapshot.author},
            {"saved", JSONValue(std::optional<Date>(snapshot.created))},
            {"files", snapshot.files},
            {"groups", snapshot.groups},
        }));
    }
    return JSONValue::object({{"board", board.record.get().name}, {"history", std::move(history)}});
}

JSONValue TesselwickMCPTools::restoreHistory(BoardController& board, const Arguments& arguments,
                                             const std::string& app) {
    const std::string wanted = arguments.string("id");
    // A text that isn't an id gives no value here, matches nothing below and ends in the same
    // Failure as an unknown id.
    const std::optional<UUID> id = UUID::parse(wanted);
    // Only this board's own snapshots are searched, so an id from another board's history isn't
    // found.
    for (const BoardSnapshot& snapshot : snapshotsOf(board)) {
        if (!id || snapshot.id != *id) continue;
        // Not wrapped in change, unlike the arranging tools: the app's name goes straight to
        // restore. False becomes a Failure of its own, apart from the one for an id that isn't
        // found.
        if (!board.restore(snapshot, app)) throw Failure(ToolTexts::unreadableArrangement);
        return JSONValue::object({
            {"restored", snapshot.label},
            {"saved", JSONValue(std::optional<Date>(snapshot.created))},
        });
    }
    throw Failure(ToolTexts::noSavedArrangement);
}

}  // namespace tesselwick
