/*
 * Passes appearance changes to QtAppearance and starts or stops the shared MCP controller, doing
 * nothing while there is no shared controller.
 */
#include "TesselwickApp/QtSettingsEffects.h"

#include "MCP/MCPController.h"
#include "TesselwickApp/QtAppearance.h"

namespace tesselwick {

void QtSettingsEffects::applyAppearance(AppAppearance appearance) { appearance_.apply(appearance); }

void QtSettingsEffects::startMCP() {
    if (auto mcp = MCPController::shared()) mcp->start();
}

void QtSettingsEffects::stopMCP() {
    if (auto mcp = MCPController::shared()) mcp->stop();
}

}  // namespace tesselwick
