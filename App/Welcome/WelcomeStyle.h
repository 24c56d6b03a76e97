#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;
class QPalette;

namespace tesselwick::WelcomeStyle {

// The guide's fixed accent, sRGB (0.09, 0.52, 0.97).
QColor accent();
// An sRGB colour from components 0…1.
QColor rgb(double red, double green, double blue);
QColor textBackground(const QPalette& palette);
bool isDark(const QPalette& palette);

// A black shadow of a rounded rectangle: `radius` is the blur radius, the
// offset moves it; drawn from a pre-blurred image kept per size.
void paintShadow(QPainter& painter, const QRectF& rect, double cornerRadius, double opacity, double radius,
                 QPointF offset);
// A rounded rectangle filled, with a 1-point border in the primary colour at 6 % inside its edge.
void paintCardShape(QPainter& painter, const QRectF& rect, double cornerRadius, const QPalette& palette);

}  // namespace tesselwick::WelcomeStyle
