/*
 * Gives the first-run views their colours, soft shadows and card shape. A shadow is drawn once
 * into an image, blurred, and kept in a cache shared by all callers, so repainting at the same
 * size costs one image draw. Both paint functions save and restore the painter, so callers find
 * its state unchanged.
 */
#include "Welcome/WelcomeStyle.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <cmath>

#include "Views/ViewStyle.h"
#include "Welcome/GaussianBlur.h"

namespace tesselwick::WelcomeStyle {

QColor accent() { return rgb(0.09, 0.52, 0.97); }

QColor rgb(double red, double green, double blue) {
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
}

QColor textBackground(const QPalette& palette) { return palette.color(QPalette::Base); }

// Lightness runs from 0 to 255, so the dividing line is its middle.
bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

namespace {

// The blurred shape, opaque black, padded by three standard deviations.
QImage shadowImage(QSizeF size, double cornerRadius, double sigma, double ratio) {
    // A Gaussian has all but faded out three deviations away, so the blur isn't cut off at the
    // image's edge. A sigma of 5 gives 15 points on each side.
    const double pad = std::ceil(3 * sigma);
    QImage image(QSize(static_cast<int>(std::ceil((size.width() + 2 * pad) * ratio)),
                       static_cast<int>(std::ceil((size.height() + 2 * pad) * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter must be finished before the blur works on the image's pixels, hence the
        // inner scope.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(pad, pad), size), cornerRadius, cornerRadius);
        painter.fillPath(shape, Qt::black);
    }
    GaussianBlur::apply(image, sigma * ratio);
    // Set only after painting: a painter on an image with this ratio scales by itself, and the
    // scale above would then count twice.
    image.setDevicePixelRatio(ratio);
    return image;
}

}  // namespace

void paintShadow(QPainter& painter, const QRectF& rect, double cornerRadius, double opacity, double radius,
                 QPointF offset) {
    if (opacity <= 0 || rect.isEmpty()) return;
    const double sigma = radius / 2;
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    static QHash<QString, QImage> cache;
    // Opacity and offset stay out of the key because they are applied when drawing, so a fading or
    // moving shadow reuses one image.
    const QString key = QStringLiteral("%1x%2 %3 %4 %5")
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(cornerRadius)
                            .arg(sigma)
                            .arg(ratio);
    auto found = cache.find(key);
    if (found == cache.end()) {
        // Emptying the whole cache bounds its memory while sizes change, as in a resize. It leaves
        // found dangling, but the insert sets it anew.
        if (cache.size() > 64) cache.clear();
        found = cache.insert(key, shadowImage(rect.size(), cornerRadius, sigma, ratio));
    }
    const double pad = std::ceil(3 * sigma);
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(rect.topLeft() + offset - QPointF(pad, pad), *found);
    painter.restore();
}

void paintCardShape(QPainter& painter, const QRectF& rect, double cornerRadius, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    painter.fillPath(shape, textBackground(palette));
    QPainterPath border;
    // The pen is centred on its path, so half a point of inset puts the 1-point line wholly inside
    // the edge. The radius shrinks by the same half to keep the corners concentric.
    border.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    painter.setPen(QPen(ViewStyle::withAlpha(ViewStyle::primary(palette), 0.06), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);
    painter.restore();
}

}  // namespace tesselwick::WelcomeStyle
