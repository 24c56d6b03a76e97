/*
 * Converts between logical pixels and the point sizes that fonts store, and derives text colours
 * from a palette. Both size functions use the same DPI helper, so for one widget each undoes the
 * other.
 */
#include "System/TextLook.h"

#include <QPalette>
#include <QWidget>
#include <algorithm>

namespace tesselwick::TextLook {

namespace {
// A widget not yet on a screen may report none.
int logicalDpi(const QWidget& widget) { return widget.logicalDpiY() > 0 ? widget.logicalDpiY() : 96; }
}  // namespace

QFont sized(QFont base, const QWidget& widget, double size, QFont::Weight weight) {
    // A point is 1/72 inch: at 96 DPI, 12 pixels become 12 * 72 / 96 = 9 points.
    base.setPointSizeF(size * 72.0 / logicalDpi(widget));
    base.setWeight(weight);
    return base;
}

double pixelSize(const QWidget& widget, const QFont& font) { return font.pointSizeF() * logicalDpi(widget) / 72.0; }

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

QColor primary(const QPalette& palette) { return palette.color(QPalette::WindowText); }
QColor secondary(const QPalette& palette) { return withAlpha(primary(palette), 0.5); }
QColor tertiary(const QPalette& palette, double alpha) { return withAlpha(primary(palette), alpha); }
QColor accent(const QPalette& palette) { return palette.color(QPalette::Highlight); }

}  // namespace tesselwick::TextLook
