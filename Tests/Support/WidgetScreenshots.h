#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

#include "Support/Screenshots.h"

namespace tesselwick::testing {

// `area` of the widget (all of it when empty) at device pixel ratio 2 over
// `under`, as a screen at twice the density would show it.
inline QImage renderAt2x(QWidget& widget, QColor under, QRect area = {},
                         QWidget::RenderFlags flags = QWidget::DrawWindowBackground | QWidget::DrawChildren) {
    if (area.isEmpty()) area = widget.rect();
    QImage image(area.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(under);
    widget.render(&image, QPoint(), QRegion(area), flags);
    return image;
}

}  // namespace tesselwick::testing
