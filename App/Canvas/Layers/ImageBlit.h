#pragma once

#include <QPoint>

class QImage;
class QPainter;

namespace tesselwick {

// Draws a premultiplied image at a whole device pixel, source over, as
// QPainter::drawImage does with the painter in device coordinates.
namespace ImageBlit {

// Large images drawn onto a raster image (without a clip, at opacity 1) are
// copied by hand: their opaque runs are written past the caches, as nothing
// reads a frame's pixels back while it paints. A screen covered by card images
// then costs one read of the images and one write of the screen, not also a
// read of the screen. Anything else is drawn by the painter.
void draw(QPainter& painter, QPoint at, const QImage& image);

}  // namespace ImageBlit

}  // namespace tesselwick
