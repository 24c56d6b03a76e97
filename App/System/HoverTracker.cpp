/*
 * Turns a widget's enter, leave and hide events into one callback per change: inside_ remembers
 * the last report, so a Hide after a Leave, or a second Enter, is not reported again.
 */
#include "System/HoverTracker.h"

#include <QEvent>
#include <QWidget>

namespace tesselwick {

HoverTracker::HoverTracker(QWidget* target, std::function<void(bool)> action)
    : QObject(target), action_(std::move(action)) {
    if (target) target->installEventFilter(this);
}

void HoverTracker::setAction(std::function<void(bool)> action) { action_ = std::move(action); }

bool HoverTracker::eventFilter(QObject* /*watched*/, QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter: entered(); break;
    case QEvent::Leave:
    case QEvent::Hide: left(); break;
    default: break;
    }
    return false;
}

void HoverTracker::entered() {
    if (inside_) return;
    // Set before the callback runs, so inside() already gives the new state there.
    inside_ = true;
    if (action_) action_(true);
}

void HoverTracker::left() {
    if (!inside_) return;
    inside_ = false;
    if (action_) action_(false);
}

}  // namespace tesselwick
