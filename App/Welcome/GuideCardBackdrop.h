#pragma once

#include <QPointer>
#include <QWidget>

namespace tesselwick {

class GuideCard;

// What the guide card draws outside its own frame: the step card's shadow
// and the back cards peeking above it. A sibling under the card that takes
// no hits, so the canvas keeps the clicks there.
class GuideCardBackdrop : public QWidget {
public:
    static constexpr int kMargin = 48;
    static constexpr double kBackCardShrink = 0.06;
    static constexpr double kBackCardRise = 8;
    static constexpr double kBackCardFade = 0.3;

    GuideCardBackdrop(GuideCard* card, QWidget* parent);

    // Follows the card's place.
    void follow();
    // Back card i's rectangle for a step card at `face`, before its opacity.
    static QRectF backCardRect(const QRectF& face, int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<GuideCard> card_;
};

}  // namespace tesselwick
