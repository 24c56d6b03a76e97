/*
 * Draws a small fan of pictures in one fixed-size widget. The constructor makes one picture per
 * path and ties its change callback to a repaint, showing the widget asks the pictures to load,
 * and painting has each picture draw itself into its card. A card's place comes from its index
 * alone, so loading never moves the fan.
 */
#include "Shelf/ThumbnailStack.h"

#include <QPainter>
#include <QPainterPath>

#include "Shelf/ShelfLook.h"
#include "Shelf/ShelfPicture.h"

namespace tesselwick {

// The frame starts at (7, 2) in the box. Index 0 gives -4 degrees and -5 points, 1 gives 3 and 0,
// and 2 gives 10 and 5, so the second card stays centred.
ThumbnailStack::Placement ThumbnailStack::placement(int index) {
    const QRectF frame((kBoxWidth - kCardWidth) / 2, (kBoxHeight - kCardHeight) / 2, kCardWidth, kCardHeight);
    return Placement{frame, 7.0 * index - 4, 5.0 * index - 5};
}

ThumbnailStack::ThumbnailStack(std::vector<std::string> paths, const ShelfViewServices& services, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    // Cut before the pictures are made, so paths past the third are never loaded.
    if (paths.size() > kMaxCount) paths.resize(kMaxCount);
    pictures_.reserve(paths.size());
    for (std::string& path : paths) {
        auto& picture = pictures_.emplace_back(std::make_unique<ShelfPicture>(std::move(path), kPixels, services));
        picture->setChanged([this] { update(); });
    }
}

ThumbnailStack::~ThumbnailStack() = default;

std::vector<ShelfPicture*> ThumbnailStack::thumbnails() const {
    std::vector<ShelfPicture*> pictures;
    for (const auto& picture : pictures_) pictures.push_back(picture.get());
    return pictures;
}

QSize ThumbnailStack::sizeHint() const { return QSize(kBoxWidth + 2 * kMargin, kBoxHeight + 2 * kMargin); }

void ThumbnailStack::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    for (const auto& picture : pictures_) picture->load();
}

void ThumbnailStack::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The last first, so the first lies on top.
    for (int index = static_cast<int>(pictures_.size()) - 1; index >= 0; --index) {
        const Placement place = placement(index);
        const QRectF frame = place.frame.translated(box().topLeft());
        painter.save();
        // The origin goes to the card's centre first: the turn is then about that centre, and the
        // sideways move stays level whatever the angle.
        painter.translate(frame.center() + QPointF(place.dx, 0));
        painter.rotate(place.degrees);
        const QRectF card(-kCardWidth / 2, -kCardHeight / 2, kCardWidth, kCardHeight);
        QPainterPath shape;
        shape.addRoundedRect(card, kCornerRadius, kCornerRadius);
        ShelfLook::paintShadow(painter, shape, 0.15, 1.5, 0, 0.5);
        // The inner save keeps the clip to the picture; the line below and the next card are drawn
        // without it.
        painter.save();
        painter.setClipPath(shape);
        pictures_[index]->paint(painter, card, palette());
        painter.restore();
        // A 1-point line inside the shape.
        painter.setPen(QPen(ShelfLook::withAlpha(Qt::white, 0.9), 1));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen's width, so the line's outer edge meets the card's: 21 × 27 with
        // radius 4.
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);
        painter.restore();
    }
}

}  // namespace tesselwick
