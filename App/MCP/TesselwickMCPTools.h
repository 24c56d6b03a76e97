#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "MCP/ConversionConsent.h"
#include "MCP/MCPToolCatalog.h"
#include "MCP/MCPToolProvider.h"
#include "MCP/ToolArguments.h"
#include "MCP/ToolReply.h"
#include "MCP/ToolWindow.h"
#include "Runtime/MainLoop.h"

namespace tesselwick {

class AppModel;
class BoardController;

// The app's board tools for the MCP server. Every call runs on the main loop
// against the board open at that moment (read afresh per call); a tool's
// refusal comes back as a result with isError set, never as a protocol error.
// Qt-free. Hold it in a shared_ptr: posted calls hold it weakly.
class TesselwickMCPTools final : public MCPToolProvider, public std::enable_shared_from_this<TesselwickMCPTools> {
public:
    using Failure = ToolFailure;

    // `model` must outlive the tools (the app's one model does). `window` is
    // where conversions are put to the user; without one they are refused.
    static std::shared_ptr<TesselwickMCPTools> make(AppModel& model, std::shared_ptr<MainLoop> loop,
                                                    std::shared_ptr<ToolWindow> window = nullptr);
    // What MCPController::installShared takes: the tools over the app's model.
    static std::function<std::shared_ptr<MCPToolProvider>()> factory(AppModel& model, std::shared_ptr<MainLoop> loop,
                                                                     std::shared_ptr<ToolWindow> window = nullptr);

    // The catalog at once: it never changes, so any thread may ask.
    void tools(ToolsCompletion completion) override;
    bool toolsAreFixed() const override { return true; }
    // Posts the call to the main loop; answers nothing for a name that is no tool.
    void call(const std::string& name, const JSONValue::Object& arguments, const MCPClient& client,
              CallCompletion completion) override;

    // A conversion question is on screen.
    bool asking() const { return consent_.asking(); }

    TesselwickMCPTools(AppModel& model, std::shared_ptr<MainLoop> loop, std::shared_ptr<ToolWindow> window = nullptr)
        : model_(model), loop_(std::move(loop)), window_(window), consent_(*loop_, std::move(window)) {}

private:
    using Tool = MCPToolCatalog::Tool;

    void dispatch(const std::string& name, const Arguments& arguments, const MCPClient& client,
                  const std::shared_ptr<ToolReply>& reply);
    // Runs the tool and answers through `reply`, at once or when it is done;
    // a tool's refusal is thrown.
    void run(Tool tool, const Arguments& arguments, const std::string& app, const std::shared_ptr<ToolReply>& reply);
    // The open board's controller, else Failure "No board is open…".
    std::shared_ptr<BoardController> openBoard() const;

    // The steps of every agent change: checkpoint in the app's name, the
    // pending preview kept, the animation asked for (cards that move), the
    // edit, and its notice when `edit` gives one (the text after the app's name).
    using ChangeEdit = std::function<std::optional<std::string>()>;
    static void change(BoardController& board, const std::string& app, std::string_view label, bool animate,
                       const ChangeEdit& edit);

    // Boards and listings (+Listing.cpp).
    JSONValue listBoards();
    JSONValue openBoardNamed(const Arguments& arguments);
    // Its answer as JSON text: written directly, as large boards have many groups.
    std::string listGroups();
    JSONValue listFiles(const Arguments& arguments);

    // Group tools (+Groups.cpp).
    JSONValue moveFilesToGroup(const Arguments& arguments, const std::string& app);
    JSONValue createGroup(const Arguments& arguments, const std::string& app);
    JSONValue renameGroup(const Arguments& arguments, const std::string& app);
    // Answers through `reply` once the controller's sort is done.
    void sortInbox(const std::string& app, const std::shared_ptr<ToolReply>& reply);

    // Search tools (+Search.cpp). search_files answers through `reply` once the controller has.
    void searchFiles(const Arguments& arguments, const std::shared_ptr<ToolReply>& reply);
    JSONValue findSimilar(const Arguments& arguments);
    JSONValue showInTesselwick(const Arguments& arguments);

    // Conversion after the user's consent (+Convert.cpp); answers through `reply`.
    void convertFiles(const Arguments& arguments, const std::string& app, const std::shared_ptr<ToolReply>& reply);
    // The board the call started on, if it is still the open one.
    std::shared_ptr<BoardController> stillOpen(const std::weak_ptr<BoardController>& board) const;

    // Ordering and history (+Ordering.cpp).
    JSONValue runOrdering(Tool tool, const Arguments& arguments, const std::string& app);
    JSONValue arrangeRows(BoardController& board, const Arguments& arguments, const std::string& app);
    JSONValue reorderFiles(BoardController& board, const Arguments& arguments, const std::string& app);
    JSONValue arrangeGroups(BoardController& board, const Arguments& arguments, const std::string& app);
    JSONValue listHistory(BoardController& board, const Arguments& arguments);
    JSONValue restoreHistory(BoardController& board, const Arguments& arguments, const std::string& app);

    AppModel& model_;
    std::shared_ptr<MainLoop> loop_;
    std::shared_ptr<ToolWindow> window_;
    ConversionConsent consent_;
};

}  // namespace tesselwick
