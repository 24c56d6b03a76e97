/*
 * Runs tasks on the thread that owns context_, either queued by post or delayed by a single-shot
 * QTimer kept in timers_ under its ID. An entry leaves the map when its timer fires or is
 * cancelled, so cancelling a finished ID does nothing.
 */
#include "System/QtMainLoop.h"

#include <algorithm>
#include <cmath>

namespace tesselwick {

QtMainLoop::QtMainLoop() { clock_.start(); }

QtMainLoop::~QtMainLoop() {
    for (auto& [id, timer] : timers_) delete timer.data();
}

void QtMainLoop::post(Task task) {
    QMetaObject::invokeMethod(&context_, std::move(task), Qt::QueuedConnection);
}

MainLoop::TimerID QtMainLoop::schedule(double seconds, Task task) {
    const TimerID id = nextID_++;
    // The cap of 2.0e6 seconds is 2.0e9 milliseconds, which still fits an int; NaN and infinities
    // become 0.
    const double clamped = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 2.0e6) : 0.0;
    auto* timer = new QTimer(&context_);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, &context_, [this, id, timer, task = std::move(task)] {
        // The entry goes before the task runs, so a task that cancels its own ID finds nothing.
        timers_.erase(id);
        timer->deleteLater();
        task();
    });
    timers_[id] = timer;
    timer->start(static_cast<int>(std::ceil(clamped * 1000)));
    return id;
}

void QtMainLoop::cancel(TimerID id) {
    auto found = timers_.find(id);
    if (found == timers_.end()) return;
    if (QTimer* timer = found->second) {
        timer->stop();
        timer->deleteLater();
    }
    timers_.erase(found);
}

double QtMainLoop::now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

Date QtMainLoop::date() const {
    return Date::now();
}

}  // namespace tesselwick
