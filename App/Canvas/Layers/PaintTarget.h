#pragma once

#include <QRect>

class QPainter;

namespace tesselwick::PaintTarget {

// Asks for the pixels of `area` (the painter's coordinates, its world
// transform the identity) of the raster image a painter writes into, all at
// once, before a blit reads them: a frame is larger than the caches, and rows
// fetched one after another would each wait in turn. Does nothing for small
// areas or on other devices.
void prefetch(const QPainter& painter, const QRect& area);

}  // namespace tesselwick::PaintTarget
