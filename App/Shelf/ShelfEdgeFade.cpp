#include "Shelf/ShelfEdgeFade.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QScrollBar>
#include <algorithm>

namespace tesselwick {

ShelfEdgeFade* ShelfEdgeFade::install(QAbstractScrollArea* area) { return new ShelfEdgeFade(area); }

ShelfEdgeFade::ShelfEdgeFade(QAbstractScrollArea* area)
    : QObject(area), area_(area), effect_(new QGraphicsOpacityEffect(area->viewport())) {
    effect_->setEnabled(false);
    area->viewport()->setGraphicsEffect(effect_);
    area->viewport()->installEventFilter(this);
    QScrollBar* bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { refresh(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { refresh(); });
    refresh();
}

bool ShelfEdgeFade::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_->viewport() && event->type() == QEvent::Resize) refresh();
    return false;
}

void ShelfEdgeFade::refresh() {
    const QScrollBar* bar = area_->verticalScrollBar();
    const bool top = bar->value() > bar->minimum();
    const bool bottom = bar->value() < bar->maximum();
    // Nothing cut: the content is drawn as it is, without the effect's extra pass.
    effect_->setEnabled(top || bottom);
    if (!top && !bottom) return;
    const double height = std::max(1, area_->viewport()->height());
    const double edge = std::min(0.5, kLength / height);
    QLinearGradient mask(0, 0, 0, height);
    mask.setColorAt(0, top ? Qt::transparent : Qt::black);
    mask.setColorAt(edge, Qt::black);
    mask.setColorAt(1 - edge, Qt::black);
    mask.setColorAt(1, bottom ? Qt::transparent : Qt::black);
    effect_->setOpacityMask(QBrush(mask));
}

}  // namespace tesselwick
