#pragma once

#include <functional>

#include "Model/SettingsEffects.h"

namespace tesselwick {

class QtAppearance;

// Where settings take effect in the running program: the look through
// QtAppearance, the MCP service through its shared controller, the Shelf's
// edge reveal through the hook the app sets.
class QtSettingsEffects final : public SettingsEffects {
public:
    explicit QtSettingsEffects(QtAppearance& appearance) : appearance_(appearance) {}

    void applyAppearance(AppAppearance appearance) override;
    void setShelfEdgeReveal(bool on) override {
        if (onShelfEdgeReveal) onShelfEdgeReveal(on);
    }
    void startMCP() override;
    void stopMCP() override;

    std::function<void(bool)> onShelfEdgeReveal;

private:
    QtAppearance& appearance_;
};

}  // namespace tesselwick
