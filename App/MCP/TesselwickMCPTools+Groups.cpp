/*
 * Changes the groups of the open board: moves files into one, makes one, renames one, and sorts
 * the Inbox. The first three resolve their arguments before they call change, make the edit in the
 * callback they hand it, and return their result directly. The callback returns the sentence that
 * describes what was done, or nothing when no card moved. sortInbox instead takes its own
 * checkpoint and answers later through reply, once the controller calls back.
 */
#include "MCP/TesselwickMCPTools.h"
#include "MCP/ToolTexts.h"
#include "Model/AppModel.h"

namespace tesselwick {

JSONValue TesselwickMCPTools::moveFilesToGroup(const Arguments& arguments, const std::string& app) {
    std::shared_ptr<BoardController> board = openBoard();
    const std::vector<UUID> cards = resolveFiles(arguments.strings("files"), *board);
    const UUID group = resolveGroup(arguments.string("group"), *board, false);
    const std::string name = titleOf(*board->document().find(group));

    // Set inside the callback by reference and read after change returns, so the callback must
    // have run by then.
    std::int64_t moved = 0;
    change(*board, app, ToolTexts::moved(count(static_cast<std::int64_t>(cards.size()), "file"), name), true,
           [&]() -> std::optional<std::string> {
               Edit edit = board->moveCards(cards, group, ToolTexts::moveTo(name));
               // Only cards that the edit altered count as moved. With five files of which two are
               // altered, the answer says 2 moved and 3 alreadyThere.
               for (const UUID& card : cards)
                   if (edit.alters(card)) ++moved;
               // No sentence is returned when every card was in place already.
               if (moved == 0) return std::nullopt;
               return ToolTexts::moved(count(moved, "file"), name);
           });
    return JSONValue::object({
        {"moved", moved},
        {"alreadyThere", static_cast<std::int64_t>(cards.size()) - moved},
        {"group", name},
    });
}

JSONValue TesselwickMCPTools::createGroup(const Arguments& arguments, const std::string& app) {
    std::shared_ptr<BoardController> board = openBoard();
    // The edit, the sentences and the answer all use what groupName returns, not the raw argument.
    const std::string name = groupName(arguments.string("name"));
    const std::vector<UUID> cards = resolveFiles(arguments.strings("files"), *board);
    // Stays empty when no color is given, and makeGroup receives it that way.
    std::optional<CanvasColor> color;
    if (auto text = arguments.optionalString("color")) color = canvasColor(*text);

    std::optional<UUID> made;
    change(*board, app, ToolTexts::madeTheGroup(name), true, [&]() -> std::optional<std::string> {
        made = board->makeGroup(name, cards, color, ToolTexts::newGroup(name));
        // The checkpoint just taken stays.
        if (!made) throw Failure(ToolTexts::noGroupMade);
        return ToolTexts::madeTheGroup(name) + " with " + count(static_cast<std::int64_t>(cards.size()), "file");
    });
    return JSONValue::object({{"group", JSONValue::object({
                                            {"id", made->text()},
                                            {"name", name},
                                            {"files", static_cast<std::int64_t>(cards.size())},
                                        })}});
}

JSONValue TesselwickMCPTools::renameGroup(const Arguments& arguments, const std::string& app) {
    std::shared_ptr<BoardController> board = openBoard();
    const UUID group = resolveGroup(arguments.string("group"), *board, false);
    const std::string name = groupName(arguments.string("name"));
    // A copy taken before the edit, because the update overwrites the item's text and the answer
    // still needs the old title.
    const std::string old = titleOf(*board->document().find(group));

    change(*board, app, ToolTexts::renamed(old), false, [&]() -> std::optional<std::string> {
        board->perform(std::string(ToolTexts::renameGroup), [&](Transaction& transaction) {
            transaction.update(group, [&](CanvasItem& item) { item.text = name; });
        });
        return ToolTexts::renamed(old) + " to " + ToolTexts::quoted(name);
    });
    return JSONValue::object({{"renamed", old}, {"to", name}});
}

void TesselwickMCPTools::sortInbox(const std::string& app, const std::shared_ptr<ToolReply>& reply) {
    std::shared_ptr<BoardController> board = openBoard();
    // Taken before the controller looks at the Inbox, so even an empty one leaves it.
    board->checkpoint(ToolTexts::before(app, ToolTexts::sortedTheInbox), app);
    // Across the wait only weak references: the model stays the controller's
    // only owner, so a board closed meanwhile is never touched again.
    std::weak_ptr<BoardController> weakBoard = board;
    std::weak_ptr<TesselwickMCPTools> weakTools = weak_from_this();
    board->agentSortInbox([weakBoard, weakTools, reply](std::string sentence) {
        auto tools = weakTools.lock();
        auto sorted = weakBoard.lock();
        // The null test on `sorted` matters by itself: with no board open, a null `sorted` would
        // equal the model's null current controller.
        if (!tools || !sorted || sorted != tools->model_.current.get()) return reply->boardClosed();
        reply->answer(MCPToolResult::fromJSON(JSONValue::object({{"result", std::move(sentence)}})));
    });
}

}  // namespace tesselwick
