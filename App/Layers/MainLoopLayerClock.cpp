#include "Layers/MainLoopLayerClock.h"

namespace tesselwick {

double MainLoopLayerClock::now() const { return loop_.now(); }

void MainLoopLayerClock::post(std::function<void()> task) { loop_.post(std::move(task)); }

// The engine never cancels its timers (their tasks hold layers weakly), so the id is dropped.
void MainLoopLayerClock::schedule(double seconds, std::function<void()> task) {
    loop_.schedule(seconds, std::move(task));
}

}  // namespace tesselwick
