/*
 * Keeps the one clock behind shared(), made on first use and replaced by install().
 */
#include "Layers/LayerClock.h"

#include "Layers/QtLayerClock.h"

namespace tesselwick {

static std::shared_ptr<LayerClock>& installedClock() {
    static std::shared_ptr<LayerClock> clock = std::make_shared<QtLayerClock>();
    return clock;
}

LayerClock& LayerClock::shared() { return *installedClock(); }

void LayerClock::install(std::shared_ptr<LayerClock> clock) {
    // Null installs a fresh Qt clock, so shared() can still dereference.
    installedClock() = clock ? std::move(clock) : std::make_shared<QtLayerClock>();
}

}  // namespace tesselwick
