#include "Shelf/ThumbnailStack.h"

#include <QPainter>
#include <QPainterPath>

#include "Shelf/ShelfLook.h"
#include "Shelf/ShelfThumbnail.h"

namespace tesselwick {

ThumbnailStack::Placement ThumbnailStack::placement(int index) {
    const QRectF frame((kBoxWidth - kCardWidth) / 2, (kBoxHeight - kCardHeight) / 2, kCardWidth, kCardHeight);
    return Placement{frame, 7.0 * index - 4, 5.0 * index - 5};
}

ThumbnailStack::ThumbnailStack(std::vector<std::string> paths, const ShelfViewServices& services, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    if (paths.size() > kMaxCount) paths.resize(kMaxCount);
    for (std::string& path : paths) {
        // Painted here, turned; never shown on its own.
        auto* thumbnail = new ShelfThumbnail(std::move(path), kPixels, services, this);
        thumbnail->setVisible(false);
        thumbnail->setChanged([this] { update(); });
        thumbnails_.push_back(thumbnail);
    }
}

QSize ThumbnailStack::sizeHint() const { return QSize(kBoxWidth + 2 * kMargin, kBoxHeight + 2 * kMargin); }

void ThumbnailStack::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    for (ShelfThumbnail* thumbnail : thumbnails_) thumbnail->load();
}

void ThumbnailStack::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The last first, so the first lies on top.
    for (int index = static_cast<int>(thumbnails_.size()) - 1; index >= 0; --index) {
        const Placement place = placement(index);
        const QRectF frame = place.frame.translated(box().topLeft());
        painter.save();
        painter.translate(frame.center() + QPointF(place.dx, 0));
        painter.rotate(place.degrees);
        const QRectF card(-kCardWidth / 2, -kCardHeight / 2, kCardWidth, kCardHeight);
        QPainterPath shape;
        shape.addRoundedRect(card, kCornerRadius, kCornerRadius);
        ShelfLook::paintShadow(painter, shape, 0.15, 1.5, 0, 0.5);
        painter.save();
        painter.setClipPath(shape);
        thumbnails_[index]->paint(painter, card);
        painter.restore();
        // A 1-point line inside the shape.
        painter.setPen(QPen(ShelfLook::withAlpha(Qt::white, 0.9), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);
        painter.restore();
    }
}

}  // namespace tesselwick
