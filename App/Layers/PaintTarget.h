#pragma once

class QColor;
class QImage;
class QPainter;
class QPoint;
class QRect;

namespace tesselwick {

// What a layer paints onto: a frame, or an image the engine keeps. Images and
// fills laid on whole device pixels go through the target, which may draw them
// later, side by side with the rest of the frame; the painter it hands out for
// anything else finds everything asked before already drawn.
class PaintTarget {
public:
    virtual ~PaintTarget() = default;
    PaintTarget(const PaintTarget&) = delete;
    PaintTarget& operator=(const PaintTarget&) = delete;

    // The painter's state (transform, opacity, hints, clip), to read.
    virtual const QPainter& state() const = 0;
    // The painter, to draw anything else with or to change its state.
    virtual QPainter& painter() = 0;

    // `at` and `area` are device pixels: the painter's coordinates without its
    // world transform. Both draw under the painter's clip.
    // A premultiplied image, pixel for pixel, source over at the painter's opacity.
    virtual void blend(QPoint at, const QImage& image) = 0;
    // A colour filled in as the painter fills it.
    virtual void fill(const QRect& area, const QColor& color) = 0;

protected:
    PaintTarget() = default;
};

}  // namespace tesselwick
