#include "Views/InkFollower.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace tesselwick {

InkFollower::InkFollower(QWidget* widget, QPalette::ColorRole role, SymbolIcons::Ink ink)
    : QObject(widget), role_(role), ink_(ink) {
    widget->installEventFilter(this);
}

void InkFollower::follow(QWidget* widget, QPalette::ColorRole role, SymbolIcons::Ink ink) {
    InkFollower* follower = nullptr;
    // No meta-object of its own, so found by type rather than by findChildren.
    for (QObject* child : widget->children())
        if (auto* found = dynamic_cast<InkFollower*>(child); found && found->role_ == role) follower = found;
    if (follower)
        follower->ink_ = ink;
    else
        follower = new InkFollower(widget, role, ink);
    follower->apply(widget);
}

bool InkFollower::eventFilter(QObject* watched, QEvent* event) {
    // Only windows hear of the application's palette; a child hears of it as
    // its own palette, resolved from its parent's, changing.
    const QEvent::Type type = event->type();
    if ((type == QEvent::ApplicationPaletteChange || type == QEvent::PaletteChange) && !applying_)
        apply(static_cast<QWidget*>(watched));
    return false;
}

void InkFollower::apply(QWidget* widget) {
    applying_ = true;
    QPalette palette = widget->palette();
    palette.setColor(role_, ink_(QApplication::palette()));
    widget->setPalette(palette);
    applying_ = false;
}

}  // namespace tesselwick
