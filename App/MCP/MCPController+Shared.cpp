/*
 * Wires the app's settings, secret store and data folder into a controller and puts it in the
 * shared slot. The overload taking the app model only builds the tool factory and forwards to the
 * other one.
 */
#include "MCP/MCPController.h"

#include "Foundation/XDGFolders.h"
#include "MCP/TesselwickMCPTools.h"
#include "Model/AppSettings.h"
#include "Platform/SecretServiceStore.h"

namespace tesselwick {

std::shared_ptr<MCPController> MCPController::installShared(
    AppSettings& settings, MainLoop& loop, Workers& workers, SystemLog& log,
    std::function<std::shared_ptr<MCPToolProvider>()> makeProvider, std::shared_ptr<Workspace> workspace,
    std::function<std::string()> iconPNG) {
    // The port and switch are read through the captured settings at each call, so a change needs
    // no new controller, but the settings must outlive it.
    Services services{loop,
                      workers,
                      std::make_shared<SecretServiceStore>(std::string(kAppIdentifier)),
                      xdgDataHome() / "Tesselwick",
                      log,
                      [&settings] { return settings.mcpPort.get(); },
                      [&settings] { return settings.mcpEnabled.get(); },
                      std::move(makeProvider)};
    services.workspace = std::move(workspace);
    services.iconPNG = std::move(iconPNG);
    auto controller = make(std::move(services));
    installShared(controller);
    return controller;
}

std::shared_ptr<MCPController> MCPController::installShared(AppSettings& settings, AppModel& model,
                                                            std::shared_ptr<MainLoop> loop, Workers& workers,
                                                            SystemLog& log, std::shared_ptr<Workspace> workspace,
                                                            std::function<std::string()> iconPNG,
                                                            std::shared_ptr<ToolWindow> window) {
    // Taken before the call below moves the pointer: arguments are evaluated in no fixed order, so
    // dereferencing it there could meet an emptied pointer.
    MainLoop& mainLoop = *loop;
    return installShared(settings, mainLoop, workers, log,
                         TesselwickMCPTools::factory(model, std::move(loop), std::move(window)), std::move(workspace),
                         std::move(iconPNG));
}

void MCPController::applyEnabledSetting() {
    // Starting stops first, so calling this while running replaces the listener.
    if (services_.enabled()) {
        start();
    } else {
        stop();
    }
}

}  // namespace tesselwick
