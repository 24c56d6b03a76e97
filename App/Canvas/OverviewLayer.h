#pragma once

#include <QImage>
#include <QRegion>
#include <QTransform>
#include <functional>
#include <memory>
#include <vector>

#include "Foundation/Rect.h"
#include "Layers/Layer.h"

namespace tesselwick {

// The overview bitmap over the board. Board rectangles can be left out of it,
// where it shows items a live gesture has moved away; the bitmap is then
// drawn around them rather than as plain contents.
class OverviewLayer : public Layer {
public:
    // A board area drawn again over the bitmap: `pixels` is where the image
    // sits in the bitmap it was drawn for.
    struct Patch {
        Rect area;
        QRect pixels;
        QImage image;
        friend bool operator==(const Patch& a, const Patch& b) {
            return a.area == b.area && a.pixels == b.pixels && a.image.cacheKey() == b.image.cacheKey();
        }
    };

    static std::shared_ptr<OverviewLayer> make() { return std::make_shared<OverviewLayer>(); }

    const QImage& bitmap() const { return bitmap_; }
    void setBitmap(const QImage& bitmap);
    // In the superlayer's points, as the frame is.
    const std::vector<Rect>& holes() const { return holes_; }
    void setHoles(std::vector<Rect> holes);
    // Painted over the bitmap in order, in place of what it has there.
    const std::vector<Patch>& patches() const { return patches_; }
    void setPatches(std::vector<Patch> patches);

    bool hasContent() const override { return (!holes_.empty() || !patches_.empty()) && !bitmap_.isNull(); }
    void paintContent(PaintTarget& target, const LayerState& state, const LayerExtras& extras) const override;

private:
    // Those in place are blended pixel for pixel, unless `composedIn` says the bitmap drew them already.
    void paintPatches(PaintTarget& target, const QTransform& boardToDevice, QPoint at,
                      const std::function<bool(const Patch&)>& inPlace, bool composedIn = false) const;
    // Plain contents while nothing is left out or drawn again, so the bitmap paints as any contents do.
    void applyContents();
    // The bitmap with `cut` (its pixels) cleared and the patches `inPlace`
    // says lie on its own pixels drawn in over it: one image a frame blends as
    // it blends the bare bitmap. Kept across frames, and drawn again only where
    // the cut or the patches changed.
    const QImage& composed(const QRegion& cut, const std::function<bool(const Patch&)>& inPlace) const;

    QImage bitmap_;
    std::vector<Rect> holes_;
    std::vector<Patch> patches_;
    struct Composed {
        QImage image;
        qint64 bitmapKey = 0;
        QRegion cut;
        std::vector<Patch> patches;
    };
    mutable Composed composed_;
};

}  // namespace tesselwick
