#include "MCP/TesselwickMCPTools.h"

#include <array>
#include <utility>

#include "MCP/MCPToolCatalog.h"
#include "MCP/ToolTexts.h"
#include "Model/AppModel.h"
#include "Persistence/SnapshotAuthor.h"

namespace tesselwick {
namespace {

constexpr double kChangeAnimation = 0.6;

}  // namespace

std::shared_ptr<TesselwickMCPTools> TesselwickMCPTools::make(AppModel& model, std::shared_ptr<MainLoop> loop,
                                                             std::shared_ptr<ToolWindow> window) {
    return std::make_shared<TesselwickMCPTools>(model, std::move(loop), std::move(window));
}

std::function<std::shared_ptr<MCPToolProvider>()> TesselwickMCPTools::factory(AppModel& model,
                                                                              std::shared_ptr<MainLoop> loop,
                                                                              std::shared_ptr<ToolWindow> window) {
    return [&model, loop, window] { return make(model, loop, window); };
}

void TesselwickMCPTools::tools(ToolsCompletion completion) { completion(MCPToolCatalog::catalog()); }

void TesselwickMCPTools::call(const std::string& name, const JSONValue::Object& arguments, const MCPClient& client,
                              CallCompletion completion) {
    auto reply = std::make_shared<ToolReply>(std::move(completion));
    // Dropped unrun (the loop or the tools gone), the reply still answers.
    loop_->post([weak = weak_from_this(), name, arguments, client, reply] {
        if (auto self = weak.lock()) self->dispatch(name, Arguments(arguments), client, reply);
    });
}

std::optional<TesselwickMCPTools::Tool> TesselwickMCPTools::lookUp(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, Tool>, 17> kTools{{
        {"list_boards", Tool::listBoards},
        {"open_board", Tool::openBoard},
        {"list_groups", Tool::listGroups},
        {"list_files", Tool::listFiles},
        {"search_files", Tool::searchFiles},
        {"find_similar", Tool::findSimilar},
        {"show_in_tesselwick", Tool::showInTesselwick},
        {"move_files_to_group", Tool::moveFilesToGroup},
        {"create_group", Tool::createGroup},
        {"rename_group", Tool::renameGroup},
        {"sort_inbox", Tool::sortInbox},
        {"convert_files", Tool::convertFiles},
        {"arrange_rows", Tool::arrangeRows},
        {"reorder_files", Tool::reorderFiles},
        {"arrange_groups", Tool::arrangeGroups},
        {"list_history", Tool::listHistory},
        {"restore_history", Tool::restoreHistory},
    }};
    for (const auto& [text, tool] : kTools) {
        if (text == name) return tool;
    }
    return std::nullopt;
}

void TesselwickMCPTools::dispatch(const std::string& name, const Arguments& arguments, const MCPClient& client,
                                  const std::shared_ptr<ToolReply>& reply) {
    std::optional<Tool> tool = lookUp(name);
    if (!tool) return reply->answer(std::nullopt);
    // The name every step, checkpoint and notice of this call goes under; the
    // name as sent is checked, before its control characters are replaced.
    const std::string app = SnapshotAuthor::readsAsReserved(client.displayName())
                                ? std::string(SnapshotAuthor::unknownAIApp)
                                : agentName(client);
    try {
        if (*tool == Tool::listGroups) return reply->answer(MCPToolResult{listGroups(), false});
        if (*tool == Tool::sortInbox) return sortInbox(app, reply);
        if (*tool == Tool::convertFiles) return convertFiles(arguments, app, reply);
        if (*tool == Tool::searchFiles) return searchFiles(arguments, reply);
        reply->answer(MCPToolResult::fromJSON(run(*tool, arguments, app)));
    } catch (const std::exception& error) {
        // Failure and ArgumentError carry their message; so does anything else.
        reply->answer(MCPToolResult::error(error.what()));
    }
}

JSONValue TesselwickMCPTools::run(Tool tool, const Arguments& arguments, const std::string& app) {
    switch (tool) {
        case Tool::listBoards: return listBoards();
        case Tool::openBoard: return openBoardNamed(arguments);
        case Tool::listFiles: return listFiles(arguments);
        case Tool::findSimilar: return findSimilar(arguments);
        case Tool::showInTesselwick: return showInTesselwick(arguments);
        case Tool::moveFilesToGroup: return moveFilesToGroup(arguments, app);
        case Tool::createGroup: return createGroup(arguments, app);
        case Tool::renameGroup: return renameGroup(arguments, app);
        case Tool::arrangeRows:
        case Tool::reorderFiles:
        case Tool::arrangeGroups:
        case Tool::listHistory:
        case Tool::restoreHistory: return runOrdering(tool, arguments, app);
        default: break;
    }
    throw Failure(ToolTexts::notAnOrderingTool);
}

std::shared_ptr<BoardController> TesselwickMCPTools::openBoard() const {
    if (auto board = model_.current.get()) return board;
    throw Failure(ToolTexts::noBoardOpen);
}

void TesselwickMCPTools::change(BoardController& board, const std::string& app, std::string_view label, bool animate,
                                const ChangeEdit& edit) {
    board.checkpoint(ToolTexts::before(app, label), app);
    board.keepPreview();
    if (animate) {
        if (auto canvas = board.canvas()) canvas->animateNextChange(kChangeAnimation);
    }
    if (std::optional<std::string> notice = edit()) board.show(app + *notice + std::string(ToolTexts::undo));
}

}  // namespace tesselwick
