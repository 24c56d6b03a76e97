#pragma once

#include <QDir>
#include <QImage>
#include <QPainter>

#include "Canvas/CanvasView.h"
#include "Layers/LayerRenderer.h"

namespace tesselwick::testing {

// The view's layers at scale 2, as the window would show them, saved as
// screenshots/canvas-view/<name>.png for review.
inline QImage renderView(CanvasView& view, const char* name) {
    QImage image(2560, 1600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(2, 2);
    LayerRenderer::render(painter, *view.rootLayer(), 0);
    painter.end();
    QDir().mkpath(TESSELWICK_SCREENSHOTS_DIR);
    image.save(QString(TESSELWICK_SCREENSHOTS_DIR "/%1.png").arg(name));
    return image;
}

}  // namespace tesselwick::testing
