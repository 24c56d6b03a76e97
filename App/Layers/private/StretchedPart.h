#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstdint>
#include <optional>
#include <vector>

#include "Layers/LayerState.h"

namespace tesselwick {

// A part of a look without a picture or a shadow (a fill, a border, the mask of
// an outline) is the same along each edge away from its corners: painted once
// at the least size that holds its corners, it is stretched to any larger size
// by repeating its middle row and column. Layers that change size every frame
// then need no path filled per size.
class StretchedPart {
public:
    // The pixels from each edge, across and down, that its corners and border
    // reach on a device scale; none for a look that is not stretched.
    static std::optional<QPoint> reach(const LayerState& part, double sx, double sy);
    // The size in pixels a part is painted at to be stretched: its reach on
    // both sides of one middle pixel.
    static QSize modelSize(QPoint reach) { return {2 * reach.x() + 1, 2 * reach.y() + 1}; }

    // `model` stretched to `size`, which is at least the model's; the model's
    // row and column at `reach` are the ones repeated.
    StretchedPart(QImage model, QPoint reach, QSize size);

    QSize size() const { return size_; }
    // Row y of the stretched part, size().width() premultiplied pixels, valid
    // until the next call.
    const std::uint32_t* row(int y);

private:
    QImage model_;  // shared, not copied: held while the cache may let it go
    QPoint reach_;
    QSize size_;
    std::vector<std::uint32_t> row_;
    int built_ = -1;  // the model row in row_
};

}  // namespace tesselwick
