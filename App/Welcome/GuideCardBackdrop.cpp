/*
 * Draws the step card's shadow and the back cards behind it, on a sibling widget larger than the
 * card. The widget holds no look of its own: follow() copies the card's place, and each paint
 * reads the arrival, face and deck count from the card. So a move or resize of the card needs a
 * new follow() before the two line up again.
 */
#include "Welcome/GuideCardBackdrop.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "Welcome/GuideCard.h"
#include "Welcome/GuideCardFace.h"
#include "Welcome/WelcomeStyle.h"

namespace tesselwick {

GuideCardBackdrop::GuideCardBackdrop(GuideCard* card, QWidget* parent) : QWidget(parent), card_(card) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("guideCardBackdrop"));
}

void GuideCardBackdrop::follow() {
    if (!card_ || !parentWidget()) return;
    const QPoint topLeft = card_->mapTo(parentWidget(), QPoint(0, 0));
    setGeometry(QRect(topLeft, card_->size()).adjusted(-kMargin, -kMargin, kMargin, kMargin));
    update();
}

// Narrows about the face's centre and lifts, keeping the height: behind a face 340 wide, card 2 is
// 299.2 wide and sits 16 higher.
QRectF GuideCardBackdrop::backCardRect(const QRectF& face, int index) {
    const double width = face.width() * (1 - kBackCardShrink * index);
    return QRectF(face.center().x() - width / 2, face.top() - kBackCardRise * index, width, face.height());
}

void GuideCardBackdrop::paintEvent(QPaintEvent*) {
    if (!card_ || !card_->isVisible()) return;
    GuideCardFace* face = card_->face();
    if (!face || card_->content() == GuideCard::Content::none) return;
    const double arrival = std::clamp(card_->arrival(), 0.0, 1.0);
    if (arrival <= 0.001) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(arrival);
    // The margin shift turns card coordinates into this widget's own. Arrival is unclamped here,
    // so a value above 1 lifts the drawing past its resting place.
    painter.translate(kMargin, kMargin + GuideCard::kHiddenDrop * (1 - card_->arrival()));
    const QRectF faceRect(face->geometry());
    // Farthest first, so nearer cards cover it.
    for (int i = card_->backCardCount(); i >= 1; --i) {
        const QRectF back = backCardRect(faceRect, i);
        painter.save();
        painter.setOpacity(painter.opacity() * (1 - kBackCardFade * i));
        WelcomeStyle::paintShadow(painter, back, GuideCardFace::kCornerRadius, 0.06, 8, QPointF(0, 3));
        QPainterPath shape;
        shape.addRoundedRect(back, GuideCardFace::kCornerRadius, GuideCardFace::kCornerRadius);
        painter.fillPath(shape, WelcomeStyle::textBackground(palette()));
        painter.restore();
    }
    WelcomeStyle::paintShadow(painter, faceRect, GuideCardFace::kCornerRadius, 0.12, 18, QPointF(0, 8));
}

}  // namespace tesselwick
