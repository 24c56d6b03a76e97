#include "Shelf/ShelfEdgeFade.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace tesselwick {

namespace {

// A band over one edge of the viewport, from the window colour at the edge
// to nothing inward. Made after the viewport, it lies above it and is
// painted after the content on every repaint of its pixels, so it needs no
// picture of the content and leaves the rest of the view as drawn.
class EdgeStrip final : public QWidget {
public:
    EdgeStrip(Qt::Edge edge, QWidget* parent) : QWidget(parent), edge_(edge) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor solid = palette().color(QPalette::Window);
        QColor clear = solid;
        clear.setAlpha(0);
        const bool atTop = edge_ == Qt::TopEdge;
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, atTop ? solid : clear);
        fade.setColorAt(1, atTop ? clear : solid);
        QPainter(this).fillRect(rect(), fade);
    }

private:
    Qt::Edge edge_;
};

}  // namespace

ShelfEdgeFade* ShelfEdgeFade::install(QAbstractScrollArea* area) { return new ShelfEdgeFade(area); }

ShelfEdgeFade::ShelfEdgeFade(QAbstractScrollArea* area)
    : QObject(area), area_(area), viewport_(area->viewport()), top_(new EdgeStrip(Qt::TopEdge, area)),
      bottom_(new EdgeStrip(Qt::BottomEdge, area)) {
    viewport_->installEventFilter(this);
    QScrollBar* bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { refresh(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { refresh(); });
    refresh();
}

bool ShelfEdgeFade::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) refresh();
    return false;
}

void ShelfEdgeFade::refresh() {
    const QScrollBar* bar = area_->verticalScrollBar();
    const QRect view = area_->viewport()->geometry();
    // Half the view at most each, so two strips never overlap.
    const int length = std::min(kLength, view.height() / 2);
    top_->setGeometry(view.left(), view.top(), view.width(), length);
    bottom_->setGeometry(view.left(), view.bottom() + 1 - length, view.width(), length);
    top_->setVisible(bar->value() > bar->minimum());
    bottom_->setVisible(bar->value() < bar->maximum());
}

}  // namespace tesselwick
