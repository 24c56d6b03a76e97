#include "Canvas/GridLayer.h"

#include <QPainter>
#include <cmath>

namespace tesselwick {

GridLayer::GridLayer() { setNeedsDisplayOnBoundsChange(true); }

std::optional<double> GridLayer::step(double zoom) {
    if (!std::isfinite(zoom) || zoom <= 0) return std::nullopt;
    double step = kBaseStep;
    // Bounded: each doubling or halving moves the spacing by a factor 2, and a
    // finite positive zoom needs fewer than 2100 of them.
    for (int i = 0; zoom * step < 16; ++i) {
        if (i > 2100) return std::nullopt;
        step *= 2;
        if (!std::isfinite(step) || !std::isfinite(zoom * step)) return std::nullopt;
    }
    for (int i = 0; zoom * step > 40; ++i) {
        if (i > 2100 || step == 0) return std::nullopt;
        step /= 2;
    }
    if (!(step > 0)) return std::nullopt;
    return step;
}

void GridLayer::draw(QPainter& painter) {
    double zoom = camera.zoom;
    auto found = step(zoom);
    if (!found || !camera.origin.isFinite()) return;
    double spacing = zoom * *found;
    double ox = std::fmod(camera.origin.x, *found);
    double oy = std::fmod(camera.origin.y, *found);
    double width = bounds().width();
    double height = bounds().height();
    if (!std::isfinite(width) || !std::isfinite(height)) return;
    QColor color = QColor::fromRgbF(dotColor.red, dotColor.green, dotColor.blue, dotColor.alpha);
    const double half = kDotSide / 2;
    for (double x = -spacing - ox * zoom; x < spacing + width; x += spacing)
        for (double y = -spacing - oy * zoom; y < spacing + height; y += spacing)
            painter.fillRect(QRectF(x - half, y - half, kDotSide, kDotSide), color);
}

LayerAnimationRef GridLayer::action(std::string_view) const { return nullptr; }

}  // namespace tesselwick
