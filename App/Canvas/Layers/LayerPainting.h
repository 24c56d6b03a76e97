#pragma once

#include <QPainterPath>
#include <QTransform>

#include "Canvas/Layers/LayerState.h"

class QPainter;

namespace tesselwick {

// The pieces of one layer's own drawing, in layer points under the painter's transform.
namespace LayerPainting {

// The layer's outline: bounds with the masked corners rounded.
QPainterPath outline(const LayerState& s);
bool isRounded(const LayerState& s);
// Device pixels per layer point under a transform.
double deviceScale(const QTransform& toDevice);

void paintShadow(QPainter& painter, const LayerState& s, const QTransform& toDevice);
void paintBackground(QPainter& painter, const LayerState& s);
void paintImage(QPainter& painter, const LayerState& s, const QImage& image, const QTransform& toDevice);
void paintBorder(QPainter& painter, const LayerState& s);
void clipToBounds(QPainter& painter, const LayerState& s);

// Where contents of a pixel size land in the bounds under the layer's gravity.
QRectF contentsRect(const LayerState& s, QSizeF imageSize);

}  // namespace LayerPainting

}  // namespace tesselwick
