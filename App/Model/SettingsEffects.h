#pragma once

#include "Model/AppAppearance.h"

namespace tesselwick {

// Where settings take effect at once: the application's look, the Shelf's
// edge reveal and the MCP service. Main thread only.
class SettingsEffects {
public:
    virtual ~SettingsEffects() = default;

    virtual void applyAppearance(AppAppearance appearance) = 0;
    virtual void setShelfEdgeReveal(bool on) = 0;
    // The MCP service reads its port from the settings when it starts.
    virtual void startMCP() = 0;
    virtual void stopMCP() = 0;
};

}  // namespace tesselwick
