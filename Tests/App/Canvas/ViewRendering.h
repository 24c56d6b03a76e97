#pragma once

#include <QDir>
#include <QImage>
#include <QPainter>

#include "Canvas/CanvasView.h"
#include "Layers/LayerRenderer.h"
#include "Support/Screenshots.h"

namespace tesselwick::testing {

// The view's layers at scale 2 over `under`, as the window would show them at `time`.
inline QImage renderLayersAt2x(CanvasView& view, QSize pixels, QColor under, double time = 0) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(under);
    QPainter painter(&image);
    painter.scale(2, 2);
    LayerRenderer::render(painter, *view.rootLayer(), time);
    painter.end();
    return image;
}

// The view's layers at scale 2, saved as screenshots/canvas-view/<name>.png for review.
inline QImage renderView(CanvasView& view, const char* name) {
    QImage image = renderLayersAt2x(view, QSize(2560, 1600), Qt::transparent);
    keepScreenshot(image, TESSELWICK_SCREENSHOTS_DIR, name);
    return image;
}

}  // namespace tesselwick::testing
