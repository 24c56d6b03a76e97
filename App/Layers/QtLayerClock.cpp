/*
 * Reads seconds from the steady clock and runs tasks as single-shot Qt timers, post() being one of
 * zero delay.
 */
#include "Layers/QtLayerClock.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>

#include "Foundation/Numeric.h"

namespace tesselwick {

double QtLayerClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void QtLayerClock::post(std::function<void()> task) { schedule(0, std::move(task)); }

void QtLayerClock::schedule(double seconds, std::function<void()> task) {
    auto* app = QCoreApplication::instance();
    if (!app) return;  // no event loop: nothing would ever run it
    // Rounded up so that the timer is not set short of the delay: 0.0161 s becomes 17 ms, a
    // negative delay 0.
    int milliseconds = clampToInt(std::ceil(std::max(0.0, seconds) * 1000));
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, app, std::move(task));
}

}  // namespace tesselwick
