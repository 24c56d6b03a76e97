/*
 * Converts files of the open board to another format once the user agrees, and answers through
 * reply rather than a return value. convertFiles resolves the files and the format at once, then
 * passes through two waits: the user's answer, then the conversion. After each wait stillOpen
 * decides whether the same board is still the current one; if not, the reply says that the board
 * was closed.
 */
#include "MCP/TesselwickMCPTools.h"
#include "MCP/ToolArguments.h"
#include "Model/AppModel.h"

namespace tesselwick {

namespace {

// A path that has no card on the board is listed as plain text instead of a description, so no
// made file is missing from the answer.
JSONValue created(const std::vector<std::string>& paths, const BoardController& board) {
    JSONValue::Array entries;
    const auto& byPath = board.document().itemByPath();
    for (const std::string& path : paths) {
        auto found = byPath.find(path);
        entries.push_back(found == byPath.end() ? JSONValue(path) : describe(found->second, board));
    }
    return JSONValue::object({{"created", std::move(entries)}});
}

}  // namespace

// Being alive isn't enough: something else may still hold a controller that is no longer the
// model's current one. Null means closed or replaced.
std::shared_ptr<BoardController> TesselwickMCPTools::stillOpen(const std::weak_ptr<BoardController>& board) const {
    auto alive = board.lock();
    return alive && alive == model_.current.get() ? alive : nullptr;
}

void TesselwickMCPTools::convertFiles(const Arguments& arguments, const std::string& app,
                                      const std::shared_ptr<ToolReply>& reply) {
    std::shared_ptr<BoardController> board = openBoard();
    std::vector<UUID> ids = resolveFiles(arguments.strings("files"), *board);
    std::string requested = arguments.string("format");
    std::vector<std::string> paths;
    for (const UUID& id : ids) {
        const CanvasItem* card = board->document().find(id);
        // Cards without a path add nothing to the question, though their ids still go to
        // agentConvert.
        if (card && card->path) paths.push_back(*card->path);
    }
    // Only the catalogue's own entry goes on: never the agent's text.
    std::string format = ConversionConsent::offeredFormat(paths, requested);
    // Across the waits only weak references: the user may answer minutes later,
    // when the board may be closed, and a closed board's controller must not
    // place and save cards over its successor.
    std::weak_ptr<BoardController> weakBoard = board;
    std::weak_ptr<TesselwickMCPTools> weakTools = weak_from_this();
    // [=] copies just the names used inside. Naming `board` in here would hold the controller
    // strongly and defeat the weak references.
    consent_.ask(ConversionConsent::question(app, paths, format), [=](bool confirmed) {
        if (!confirmed) return reply->answer(MCPToolResult::error(ConversionConsent::kDeclined));
        auto tools = weakTools.lock();
        auto open = tools ? tools->stillOpen(weakBoard) : nullptr;
        if (!open) return reply->boardClosed();
        open->agentConvert(ids, format, [weakBoard, weakTools, reply](std::vector<std::string> made) {
            // Checked anew, since the board may have been closed during the conversion too.
            auto tools = weakTools.lock();
            auto open = tools ? tools->stillOpen(weakBoard) : nullptr;
            if (!open) return reply->boardClosed();
            if (made.empty()) return reply->answer(MCPToolResult::error(ConversionConsent::kNothingMade));
            reply->answer(MCPToolResult::fromJSON(created(made, *open)));
        });
    });
}

}  // namespace tesselwick
