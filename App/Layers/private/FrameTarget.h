#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <optional>

#include "Layers/PaintTarget.h"
#include "Layers/private/ImageBlit.h"

namespace tesselwick {

// The engine's paint target: drawings onto a frame are held while the frame
// holds them (see ImageBlit), and drawn before anything else draws there. With
// plain painting on (PaintingMode) everything is drawn by the painter at once.
class FrameTarget final : public PaintTarget {
public:
    // `clip`: the painter's clip as whole device pixels, when it is such a rectangle.
    explicit FrameTarget(QPainter& painter, std::optional<QRect> clip = std::nullopt);
    ~FrameTarget() override;

    const QPainter& state() const override { return painter_; }
    QPainter& painter() override;
    void blend(QPoint at, const QImage& image) override;
    void fill(const QRect& area, const QColor& color) override;

    // From here to endHolding, copies, blends and fills onto the painter's image are held.
    void beginHolding();
    void endHolding();
    // Whether drawings onto the painter's image are held now.
    bool holds() const;
    // The painter as it is, for its state, or for drawing once drawHeld has run.
    QPainter& painterAsIs() { return painter_; }
    // Draws what is held.
    void drawHeld() {
        if (!plain_) ImageBlit::flush(painter_);
    }
    // Until endContent, what is drawn through painter() lies within `area` (the
    // painter's coordinates with its world transform the identity, as it is
    // now): only what is held there is drawn first. None: anywhere.
    void beginContent(std::optional<QRect> area);
    void endContent() { within_.reset(); }

    // A large image copied pixel for pixel at `at`, the painter in device coordinates.
    void copy(QPoint at, const QImage& image);
    // `image` (its premultiplied `pixels` of `size`, `stride` apart) drawn at
    // `at` by hand, or held, when the painter writes plainly into a raster
    // image; false when it does not. `pixelClip`: as for the constructor, for
    // a clip set since.
    bool blitPixels(QPoint at, const QImage& image, const std::uint32_t* pixels, qsizetype stride, QSize size,
                    const QRect* pixelClip);

private:
    QPainter& painter_;
    const bool plain_;
    std::optional<ImageBlit::ClipNote> note_;
    std::optional<ImageBlit::Batch> batch_;
    std::optional<QRect> within_;  // in the image's pixels
    // The raster image the painter writes into plainly, found at the first blitPixels.
    struct Raster {
        bool known = false;
        QImage* image = nullptr;  // null: not plain
        QPoint offset;
        QRect clip;
    };
    Raster raster_;
};

}  // namespace tesselwick
