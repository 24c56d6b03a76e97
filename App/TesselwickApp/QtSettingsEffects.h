#pragma once

#include <functional>

#include "Model/SettingsEffects.h"

namespace tesselwick {

class QtAppearance;

// Where settings take effect in the running program: the look through
// QtAppearance, the MCP service through its shared controller. The Shelf's
// edge reveal waits for the Shelf.
class QtSettingsEffects final : public SettingsEffects {
public:
    explicit QtSettingsEffects(QtAppearance& appearance) : appearance_(appearance) {}

    void applyAppearance(AppAppearance appearance) override;
    void setShelfEdgeReveal(bool) override {}
    void startMCP() override;
    void stopMCP() override;

private:
    QtAppearance& appearance_;
};

}  // namespace tesselwick
