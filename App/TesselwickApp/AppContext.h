#pragma once

#include <functional>
#include <memory>

#include "Canvas/CanvasView.h"
#include "Model/AppModel.h"
#include "Model/AppSettings.h"
#include "Model/SettingsEffects.h"
#include "Model/ShelfPort.h"
#include "Model/SystemLog.h"
#include "Model/Updates.h"
#include "Model/Workspace.h"
#include "Platform/Defaults.h"
#include "Runtime/MainLoop.h"
#include "Runtime/Workers.h"
#include "System/PreviewPanel.h"
#include "Views/Settings/AISettingsPane.h"
#include "Views/WindowPieces.h"

namespace tesselwick {

class BoardController;
class MCPController;
class ToolWindow;

// The application's shared objects, made by main (or a test) and handed to
// TesselwickApp. Everything here lives until the app has finished.
struct AppContext {
    std::shared_ptr<MainLoop> loop;
    std::shared_ptr<Workers> workers;
    std::shared_ptr<Defaults> defaults;
    std::shared_ptr<AppSettings> settings;
    std::shared_ptr<SystemLog> log;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<ShelfPort> shelf;
    // Where settings take effect; attached to the settings at launch.
    std::shared_ptr<SettingsEffects> effects;
    // The application model, made on first use (at the latest at launch).
    std::function<std::unique_ptr<AppModel>()> makeModel;
    // Makes and installs the shared MCP service over the model; the window asks for conversions.
    std::function<std::shared_ptr<MCPController>(AppModel& model, std::shared_ptr<ToolWindow> window)> makeMCP;
    // Made at the end of launch; none: no update commands.
    std::function<std::shared_ptr<Updates>()> makeUpdates;
    // The canvas's services for the main window's board views.
    CanvasServices canvas;
    WindowPieces pieces;
    // Fills `pieces` over the model before the main window is made.
    std::function<void(AppModel& model, WindowPieces& pieces)> installPieces;
    // The preview window's loop, workers and media helper.
    PreviewPanel::Services preview;
    // Empty: the cache cleared is the model's store's, and the on-device
    // model's status is this system's (unsupported).
    AISettingsPane::Services aiSettings;
    // Help ▸ Welcome Tour: restarts the guide for the open board (or none) and plays the intro.
    std::function<void(const std::shared_ptr<BoardController>& board)> welcomeTour;
};

}  // namespace tesselwick
