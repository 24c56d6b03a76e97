/*
 * Carries each tool call to the main loop, runs it there and sees that its result gets back. The
 * posted task enters dispatch, which checks the tool's name, settles the app name and turns
 * exceptions into error results, while run hands over to the tool's method. Some methods return a
 * value that is answered at once; others take the shared reply along and answer through it
 * themselves. Edits made for an agent have a common frame in change, from checkpoint to notice.
 */
#include "MCP/TesselwickMCPTools.h"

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
    // The object must be owned by a shared_ptr: otherwise weak_from_this in call would give an
    // empty pointer and no posted task would ever reach dispatch.
    return std::make_shared<TesselwickMCPTools>(model, std::move(loop), std::move(window));
}

std::function<std::shared_ptr<MCPToolProvider>()> TesselwickMCPTools::factory(AppModel& model,
                                                                              std::shared_ptr<MainLoop> loop,
                                                                              std::shared_ptr<ToolWindow> window) {
    // Each call of the returned function makes new tools over the same model, loop and window. The
    // model is captured by reference, so it must outlive this function too.
    return [&model, loop, window] { return make(model, loop, window); };
}

void TesselwickMCPTools::tools(ToolsCompletion completion) { completion(MCPToolCatalog::catalog()); }

void TesselwickMCPTools::call(const std::string& name, const JSONValue::Object& arguments, const MCPClient& client,
                              CallCompletion completion) {
    // The reply now owns the completion. The task copies name, arguments and client, since the
    // caller's references may be gone when it runs.
    auto reply = std::make_shared<ToolReply>(std::move(completion));
    // Dropped unrun (the loop or the tools gone), the reply still answers.
    loop_->post([weak = weak_from_this(), name, arguments, client, reply] {
        if (auto self = weak.lock()) self->dispatch(name, Arguments(arguments), client, reply);
    });
}

void TesselwickMCPTools::dispatch(const std::string& name, const Arguments& arguments, const MCPClient& client,
                                  const std::shared_ptr<ToolReply>& reply) {
    std::optional<Tool> tool = MCPToolCatalog::toolNamed(name);
    // Answering without a result sets an unknown tool apart from a known tool's refusal, which
    // comes back as an error result.
    if (!tool) return reply->answer(std::nullopt);
    // The name every step, checkpoint and notice of this call goes under; the
    // name as sent is checked, before its control characters are replaced.
    const std::string app = SnapshotAuthor::readsAsReserved(client.displayName())
                                ? std::string(SnapshotAuthor::unknownAIApp)
                                : agentName(client);
    try {
        // The catch covers just what runs before this call returns; a callback that continues
        // later is outside it. If a tool throws after answering, the reply ignores the second
        // answer.
        run(*tool, arguments, app, reply);
    } catch (const std::exception& error) {
        // Failure and ArgumentError carry their message; so does anything else.
        reply->answer(MCPToolResult::error(error.what()));
    }
}

// No default: the compiler names a tool that is listed but not run here.
void TesselwickMCPTools::run(Tool tool, const Arguments& arguments, const std::string& app,
                             const std::shared_ptr<ToolReply>& reply) {
    // Capturing by reference is enough because the lambda is used only before run returns. Work
    // that continues later needs its own copy of the shared_ptr.
    auto answer = [&reply](const JSONValue& value) { reply->answer(MCPToolResult::fromJSON(value)); };
    switch (tool) {
        case Tool::listBoards: return answer(listBoards());
        case Tool::openBoard: return answer(openBoardNamed(arguments));
        case Tool::listGroups: return reply->answer(MCPToolResult{listGroups(), false});
        case Tool::listFiles: return answer(listFiles(arguments));
        case Tool::searchFiles: return searchFiles(arguments, reply);
        case Tool::findSimilar: return answer(findSimilar(arguments));
        case Tool::showInTesselwick: return answer(showInTesselwick(arguments));
        case Tool::moveFilesToGroup: return answer(moveFilesToGroup(arguments, app));
        case Tool::createGroup: return answer(createGroup(arguments, app));
        case Tool::renameGroup: return answer(renameGroup(arguments, app));
        case Tool::sortInbox: return sortInbox(app, reply);
        case Tool::convertFiles: return convertFiles(arguments, app, reply);
        case Tool::arrangeRows:
        case Tool::reorderFiles:
        case Tool::arrangeGroups:
        case Tool::listHistory:
        case Tool::restoreHistory: return answer(runOrdering(tool, arguments, app));
    }
}

std::shared_ptr<BoardController> TesselwickMCPTools::openBoard() const {
    // The shared_ptr keeps the board alive for the rest of the tool, even if the model switches
    // boards meanwhile.
    if (auto board = model_.current.get()) return board;
    throw Failure(ToolTexts::noBoardOpen);
}

void TesselwickMCPTools::change(BoardController& board, const std::string& app, std::string_view label, bool animate,
                                const ChangeEdit& edit) {
    // The arrangement before the change is stored while the change is made.
    board.beginCheckpoint(ToolTexts::before(app, label), app);
    std::optional<std::string> notice;
    try {
        // Comes before the edit, so that the edit starts from the arrangement with the preview
        // kept.
        board.keepPreview();
        if (animate) {
            if (auto canvas = board.canvas()) canvas->animateNextChange(kChangeAnimation);
        }
        notice = edit();
    } catch (...) {
        // Closed on failure too, or the checkpoint would stay open after the call. The exception
        // then goes on, and no notice is shown.
        board.finishCheckpoint();
        throw;
    }
    board.finishCheckpoint();
    // The parts are joined without separators, so the edit's text brings its own leading space:
    // "Helper" and " moved 3 files" read "Helper moved 3 files".
    if (notice) board.show(app + *notice + std::string(ToolTexts::undo));
}

}  // namespace tesselwick
