#pragma once

#include <QObject>
#include <functional>

class QEvent;
class QWidget;

namespace tesselwick {

// Reports the pointer entering and leaving a widget: action(true) on enter,
// action(false) on leave or when the widget is hidden while the pointer was
// in it. An event filter on the widget itself, so it takes no clicks or drags
// and never swallows an event. Owned by the widget; an owner whose action
// touches its own members deletes the tracker first in its destructor (the
// widget hides itself as it goes).
class HoverTracker final : public QObject {
public:
    HoverTracker(QWidget* target, std::function<void(bool)> action);

    // Replaces the callback, as each update of the owner does.
    void setAction(std::function<void(bool)> action);
    bool inside() const { return inside_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void entered();
    void left();

    std::function<void(bool)> action_;
    bool inside_ = false;
};

}  // namespace tesselwick
