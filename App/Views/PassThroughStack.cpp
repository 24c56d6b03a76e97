/*
 * Keeps the widget's mask equal to the area its visible children paint, so presses elsewhere reach
 * what lies beneath. The stack filters its children's events: when a child is shown, hidden,
 * moved, resized or removed, or the stack itself is resized, it gathers the drawn region again and
 * applies it. The last region is remembered to skip needless mask changes.
 */
#include "Views/PassThroughStack.h"

#include <QChildEvent>
#include <QEvent>
#include <QGraphicsEffect>

namespace tesselwick {

PassThroughStack::PassThroughStack(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("passThroughStack"));
}

QRegion PassThroughStack::drawnRegion() const {
    QRegion region;
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isHidden() || child->isWindow()) continue;
        QRegion drawn;
        if (const auto* part = dynamic_cast<const Part*>(child)) {
            drawn = part->drawnRegion();
        } else {
            drawn = child->rect();
            // A shadow or a move drawn by an effect counts as drawn too.
            if (const QGraphicsEffect* effect = child->graphicsEffect(); effect && effect->isEnabled())
                drawn += effect->boundingRectFor(QRectF(child->rect())).toAlignedRect();
        }
        region += drawn.translated(child->pos());
    }
    return region & rect();
}

void PassThroughStack::refreshMask() {
    const QRegion drawn = drawnRegion();
    // The attribute is compared too because shown_ starts empty: a first call with nothing drawn
    // must still turn presses off.
    if (drawn == shown_ && testAttribute(Qt::WA_TransparentForMouseEvents) == drawn.isEmpty()) return;
    shown_ = drawn;
    // An empty mask would mean none at all: with nothing drawn the stack takes no presses.
    setAttribute(Qt::WA_TransparentForMouseEvents, drawn.isEmpty());
    if (!drawn.isEmpty()) setMask(drawn);
}

bool PassThroughStack::event(QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        // The child may still be under construction here, so nothing but its widget flag is read;
        // its own Show event refreshes the mask later.
        if (child->isWidgetType()) child->installEventFilter(this);
    }
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::ChildRemoved) refreshMask();
    return handled;
}

bool PassThroughStack::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        // A child moved to another parent keeps this filter, but its events no longer count.
        if (watched->parent() == this) refreshMask();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tesselwick
