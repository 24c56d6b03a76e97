#pragma once

#include <QGraphicsEffect>
#include <QPointF>

namespace tesselwick {

// Draws a widget faded, moved, scaled, blurred and tilted back about a
// horizontal axis, for entrances. It switches itself off while it changes
// nothing, so a settled widget paints as usual.
class RevealEffect : public QGraphicsEffect {
public:
    struct State {
        double opacity = 1;
        QPointF offset;          // points
        double scale = 1;        // about `scaleAnchor`
        QPointF scaleAnchor{0.5, 0.5};  // share of the width and height
        double blurRadius = 0;   // points; the Gaussian's standard deviation
        double tiltDegrees = 0;  // about the horizontal axis through the bottom edge
        double perspective = 0;  // the tilt's m34 is −perspective ÷ the larger side

        bool isIdentity() const;
        friend bool operator==(const State&, const State&) = default;
    };

    explicit RevealEffect(QObject* parent = nullptr);

    const State& state() const { return state_; }
    void setState(const State& state);

    // The projective map from widget points to where they are drawn.
    static QTransform transform(const State& state, const QRectF& bounds);

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    State state_;
};

}  // namespace tesselwick
