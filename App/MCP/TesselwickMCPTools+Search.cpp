/*
 * Lets an agent search the open board, find files like a given one and bring cards into view. Each
 * tool takes the board open at that moment, turns the agent's texts into card ids or match kinds,
 * and then asks the board controller; found cards go back through describe. A search finishes
 * later in a callback that shares the reply but holds the board and the tools weakly, so it has to
 * confirm the board is still the open one before describing anything.
 */
#include <set>

#include "MCP/TesselwickMCPTools.h"
#include "MCP/ToolArguments.h"
#include "Model/AppModel.h"

namespace tesselwick {

namespace {

using AgentMatch = BoardController::AgentMatch;

constexpr double kShowMargin = 80;
constexpr double kShowMaxZoom = 1;

// All three kinds unless "match" is a text or a list; then exactly its
// lower-case entries (a list without texts finds nothing).
std::set<AgentMatch> matchKinds(const Arguments& arguments) {
    std::set<AgentMatch> kinds{AgentMatch::name, AgentMatch::contents, AgentMatch::meaning};
    const JSONValue* match = arguments.member("match");
    if (!match || !(match->textValue() || match->arrayValue())) return kinds;
    std::vector<std::string> entries;
    if (const std::string* text = match->textValue()) {
        entries.push_back(*text);
    } else {
        for (const JSONValue& element : *match->arrayValue())
            if (const std::string* text = element.textValue()) entries.push_back(*text);
    }
    // Cleared before the entries go in, so "name" alone narrows the search to names. Repeated
    // entries collapse in the set, while one unknown entry fails the whole call even beside valid
    // ones.
    kinds.clear();
    for (const std::string& entry : entries) {
        std::optional<AgentMatch> kind = parseAgentMatch(entry);
        if (!kind) throw ToolFailure("Unknown match “" + entry + "”. Use name, contents, or meaning.");
        kinds.insert(*kind);
    }
    return kinds;
}

JSONValue searchAnswer(const std::vector<std::pair<UUID, AgentMatch>>& hits, const BoardController& board) {
    JSONValue::Array results;
    results.reserve(hits.size());
    for (const auto& [id, kind] : hits) {
        JSONValue described = describe(id, board);
        // Added here and not in describe, because findSimilar shares describe and has no match
        // kind to give.
        if (JSONValue::Object* members = described.mutableObject()) members->insert_or_assign("match", text(kind));
        results.push_back(std::move(described));
    }
    JSONValue answer = JSONValue::object({{"board", board.record.get().name}, {"results", std::move(results)}});
    if (const std::optional<std::string>& status = board.indexingStatus.get())
        answer.mutableObject()->insert_or_assign("note",
                                                 *status + " Results by meaning or contents may be incomplete.");
    return answer;
}

}  // namespace

void TesselwickMCPTools::searchFiles(const Arguments& arguments, const std::shared_ptr<ToolReply>& reply) {
    std::shared_ptr<BoardController> board = openBoard();
    std::string query = arguments.string("query");
    // The clamp comes before the narrowing to int, so the cast loses nothing: 500 becomes 100, -3
    // becomes 1, and a missing limit is 25.
    int limit = static_cast<int>(arguments.integer("limit", 25, {1, 100}));
    std::set<AgentMatch> kinds = matchKinds(arguments);
    std::optional<UUID> within;
    // An absent or empty group leaves the search unrestricted. One that can't be resolved throws
    // here, before the search starts, and dispatch answers with the message.
    if (std::optional<std::string> group = arguments.optionalString("group"))
        within = resolveGroup(*group, *board, true);
    // Waiting for results must not keep a closed board or the tools alive. The reply is shared
    // instead: if the callback is dropped unrun, the reply's destructor still answers.
    std::weak_ptr<BoardController> weakBoard = board;
    std::weak_ptr<TesselwickMCPTools> weakTools = weak_from_this();
    board->agentSearch(std::move(query), std::move(kinds), within, limit,
                       [weakBoard, weakTools, reply](std::vector<std::pair<UUID, AgentMatch>> hits) {
                           auto tools = weakTools.lock();
                           auto open = tools ? tools->stillOpen(weakBoard) : nullptr;
                           if (!open) return reply->boardClosed();
                           // Described after the wait: a card deleted meanwhile shows its id alone.
                           reply->answer(MCPToolResult::fromJSON(searchAnswer(hits, *open)));
                       });
}

JSONValue TesselwickMCPTools::findSimilar(const Arguments& arguments) {
    std::shared_ptr<BoardController> board = openBoard();
    UUID file = resolveFiles({arguments.string("file")}, *board).front();
    int limit = static_cast<int>(arguments.integer("limit", 10, {1, 50}));
    // No value means the file is not read yet and is refused below; an empty list is a proper
    // answer and gives an empty "similar" array.
    std::optional<std::vector<UUID>> similar = board->agentSimilar(file, limit);
    if (!similar) throw ToolFailure(std::string("Tesselwick hasn’t read this file yet. Try again in a moment."));
    JSONValue::Array described;
    for (const UUID& id : *similar) described.push_back(describe(id, *board));
    return JSONValue::object({{"file", describe(file, *board)}, {"similar", std::move(described)}});
}

JSONValue TesselwickMCPTools::showInTesselwick(const Arguments& arguments) {
    std::shared_ptr<BoardController> board = openBoard();
    std::vector<UUID> taken;
    for (const std::string& item : arguments.strings("items")) {
        // A group by that name wins over a file with that path.
        try {
            // Any ToolFailure, for no match or for several, moves on to the file lookup, so the
            // error for an item that is neither is the one about files.
            taken.push_back(resolveGroup(item, *board, true));
            continue;
        } catch (const ToolFailure&) {
        }
        taken.push_back(resolveFiles({item}, *board).front());
    }
    // Every item is resolved by now, so a text that names nothing has thrown before the window or
    // the selection is touched.
    if (window_) window_->activate();
    const BoardDocument& document = board->document();
    // Just a single region goes to showGroup; one file, or several items of either kind, are
    // selected and framed together.
    const CanvasItem* only = taken.size() == 1 ? document.find(taken.front()) : nullptr;
    if (only && only->kind == ItemKind::region) {
        board->showGroup(taken.front());
    } else {
        board->setSelection(IDSet(taken.begin(), taken.end()));
        std::vector<Rect> frames;
        for (const UUID& id : taken)
            if (const CanvasItem* item = document.find(id)) frames.push_back(item->frame);
        // Without a rectangle or a canvas there is no zoom, but the selection stands and the count
        // is still answered.
        std::optional<Rect> shown = Rect::unionOf(frames);
        if (auto canvas = board->canvas(); shown && canvas)
            canvas->zoom(shown->insetBy(-kShowMargin, -kShowMargin), true, kShowMaxZoom);
    }
    return JSONValue::object({{"shown", static_cast<std::int64_t>(taken.size())}});
}

}  // namespace tesselwick
