/*
 * Draws a widget faded, moved, scaled, tilted and blurred according to one State. setState()
 * stores the state, switches the effect off when it would change nothing, and has the bounds
 * recomputed and the widget repainted. Both boundingRectFor() and draw() go through transform(),
 * so the area reserved and the picture drawn agree.
 */
#include "Welcome/RevealEffect.h"

#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "Welcome/GaussianBlur.h"

namespace tesselwick {

bool RevealEffect::State::isIdentity() const {
    return opacity >= 1 && offset.isNull() && scale == 1 && blurRadius <= 0 && tiltDegrees == 0;
}

RevealEffect::RevealEffect(QObject* parent) : QGraphicsEffect(parent) { setEnabled(false); }

void RevealEffect::setState(const State& state) {
    if (state == state_) return;
    state_ = state;
    setEnabled(!state_.isIdentity());
    // The bounds depend on the state, so Qt has to ask for them again or it would go on using the
    // old area.
    updateBoundingRect();
    update();
}

QTransform RevealEffect::transform(const State& state, const QRectF& bounds) {
    QTransform result;
    if (state.tiltDegrees != 0) {
        // Points above the bottom edge turn away into depth and are projected back.
        const double angle = state.tiltDegrees * M_PI / 180;
        // Dividing by the longer side makes the perspective look alike at different sizes; the 1.0
        // guards against empty bounds.
        const double depth = state.perspective / std::max({bounds.width(), bounds.height(), 1.0});
        const double bottom = bounds.bottom();
        QTransform tilt(1, 0, 0, 0, std::cos(angle), depth * std::sin(angle), 0, 0, 1);
        // QTransform products apply from left to right. With the bottom edge moved to y = 0, the
        // tilt leaves that edge in place.
        result = QTransform::fromTranslate(0, -bottom) * tilt * QTransform::fromTranslate(0, bottom);
    }
    if (state.scale != 1) {
        // The anchor is a fraction of the bounds: (0.5, 1) in 200 × 100 at the origin is the point
        // (100, 100).
        const QPointF anchor(bounds.left() + bounds.width() * state.scaleAnchor.x(),
                             bounds.top() + bounds.height() * state.scaleAnchor.y());
        result *= QTransform::fromTranslate(-anchor.x(), -anchor.y()) * QTransform::fromScale(state.scale, state.scale) *
                  QTransform::fromTranslate(anchor.x(), anchor.y());
    }
    // Applied last, so the offset is neither scaled nor tilted.
    result *= QTransform::fromTranslate(state.offset.x(), state.offset.y());
    return result;
}

QRectF RevealEffect::boundingRectFor(const QRectF& rect) const {
    // Room for the blur to spread: a radius of 6 adds 18 on each side.
    const double blur = std::max(state_.blurRadius, 0.0) * 3;
    QRectF moved = transform(state_, rect).mapRect(rect);
    return moved.united(rect).adjusted(-blur, -blur, blur, blur);
}

void RevealEffect::draw(QPainter* painter) {
    if (state_.isIdentity()) {
        drawSource(painter);
        return;
    }
    if (state_.opacity <= 0) return;
    QPoint origin;
    // The padded pixmap includes that margin, without which the blur would be cut off at the
    // widget's edge.
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (source.isNull()) return;
    const double ratio = source.devicePixelRatio();
    QImage image = source.toImage();
    // The radius is in logical units but the image in device pixels, so at ratio 2 a radius of 6
    // becomes 12.
    GaussianBlur::apply(image, state_.blurRadius * ratio);
    image.setDevicePixelRatio(ratio);

    painter->save();
    // Multiplied with the painter's own opacity, so an outer fade still counts.
    painter->setOpacity(painter->opacity() * std::min(state_.opacity, 1.0));
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Uses the unpadded bounds, so anchor and tilt refer to the widget itself, and true adds to
    // the painter's transform instead of replacing it.
    painter->setWorldTransform(transform(state_, sourceBoundingRect(Qt::LogicalCoordinates)), true);
    painter->drawImage(origin, image);
    painter->restore();
}

}  // namespace tesselwick
