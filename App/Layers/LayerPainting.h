#pragma once

#include <QPainterPath>
#include <QTransform>

#include "Layers/LayerState.h"

class QPainter;

namespace tesselwick {
class PaintTarget;
}

namespace tesselwick {

// The pieces of one layer's own drawing. `toDevice` maps layer points to the
// device; `map` maps them to the painter's coordinates (the identity when the
// painter carries the layer's transform, toDevice when it paints in device
// coordinates, as it does for layers that are only scaled and moved).
namespace LayerPainting {

// The layer's outline: bounds with the masked corners rounded.
QPainterPath outline(const LayerState& s);
bool isRounded(const LayerState& s);
// Rounded with corners of at least a device pixel; smaller ones fill square.
bool showsRounded(const LayerState& s, const QTransform& toDevice);
// Device pixels per layer point under a transform.
double deviceScale(const QTransform& toDevice);

void paintShadow(QPainter& painter, const LayerState& s, const QTransform& toDevice, const QTransform& map);
void paintBackground(QPainter& painter, const LayerState& s, const QTransform& toDevice, const QTransform& map);
void paintImage(PaintTarget& paintTarget, const LayerState& s, const QImage& image, const QTransform& toDevice,
                const QTransform& map);
// The same onto an image of one's own, drawn at once.
void paintImage(QPainter& painter, const LayerState& s, const QImage& image, const QTransform& toDevice,
                const QTransform& map);
// An image filling `target` (layer points): drawn pixel for pixel from a copy
// scaled once where the layer is only moved and scaled, else resampled.
void drawImage(PaintTarget& paintTarget, const QImage& image, const QRectF& target, ContentsFilter filter,
               const QTransform& toDevice, const QTransform& map, bool clipped = false);
// Scaled copies of contents are kept up to this side in pixels; larger ones are
// scaled while drawing.
inline constexpr int kMaxScaledCopySide = 1024;
void paintBorder(QPainter& painter, const LayerState& s, const QTransform& map);
void clipToBounds(QPainter& painter, const LayerState& s, const QTransform& map);

// Where contents of a pixel size land in the bounds under the layer's gravity.
QRectF contentsRect(const LayerState& s, QSizeF imageSize);

}  // namespace LayerPainting

}  // namespace tesselwick
