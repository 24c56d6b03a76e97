#pragma once

#include <QPoint>
#include <QRect>
#include <optional>

class QImage;
class QPainter;

namespace tesselwick::RasterTarget {

// The image a painter writes into on Qt's raster engine, whatever its format;
// nullptr on any other device or engine.
QImage* rasterImage(const QPainter& painter);

// The painter's device transform when it is a shift by whole pixels (within
// a range an int keeps), else nothing.
std::optional<QPoint> wholePixelOffset(const QPainter& painter);

// Asks for the pixels of `area` (the painter's coordinates, its world
// transform the identity) of the raster image a painter writes into, all at
// once, before a blit reads them: a frame is larger than the caches, and rows
// fetched one after another would each wait in turn. Does nothing for small
// areas or on other devices.
void prefetch(const QPainter& painter, const QRect& area);

}  // namespace tesselwick::RasterTarget
