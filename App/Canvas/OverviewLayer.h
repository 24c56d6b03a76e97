#pragma once

#include <QImage>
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
    static std::shared_ptr<OverviewLayer> make() { return std::make_shared<OverviewLayer>(); }

    const QImage& bitmap() const { return bitmap_; }
    void setBitmap(const QImage& bitmap);
    // In the superlayer's points, as the frame is.
    const std::vector<Rect>& holes() const { return holes_; }
    void setHoles(std::vector<Rect> holes);

    bool hasContent() const override { return !holes_.empty() && !bitmap_.isNull(); }
    void paintContent(PaintTarget& target, const LayerState& state, const LayerExtras& extras) const override;

private:
    // Plain contents while nothing is left out, so the bitmap paints as any contents do.
    void applyContents();

    QImage bitmap_;
    std::vector<Rect> holes_;
};

}  // namespace tesselwick
