/*
 * Turns shared style choices into Qt fonts, colours and effects. The colour functions take the
 * palette on each call and keep nothing, so calling them again after an appearance change gives
 * the new colours. The capsule painter combines material and hairline from the widget's own
 * palette.
 */
#include "Views/ViewStyle.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "System/TextLook.h"

namespace tesselwick::ViewStyle {

QFont systemFont(double pixelSize, QFont::Weight weight) {
    QFont font = QApplication::font();
    // Clamped before rounding because Qt needs a pixel size above 0 and the cast must stay in
    // range: 12.5 gives 13, and 0.2 gives 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(std::clamp(pixelSize, 1.0, 4096.0)))));
    font.setWeight(weight);
    return font;
}

QFont font(TextStyle style) {
    switch (style) {
    case TextStyle::title2: return systemFont(17);
    case TextStyle::title3: return systemFont(15);
    case TextStyle::headline: return systemFont(13, QFont::DemiBold);
    case TextStyle::body: return systemFont(13);
    case TextStyle::callout: return systemFont(12);
    case TextStyle::caption: return systemFont(10);
    }
    // Reached only by a value outside the enum, which gets the body font.
    return systemFont(13);
}

QColor withAlpha(QColor color, double alpha) { return TextLook::withAlpha(color, alpha); }

QColor primary(const QPalette& palette) { return TextLook::primary(palette); }
namespace {
// Judges by the window colour's lightness: black at 0 counts as dark, white at 1 as light.
bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightnessF() < 0.5; }
}  // namespace

QColor green(const QPalette& palette) { return isDark(palette) ? QColor(0x30, 0xD1, 0x58) : QColor(0x24, 0x8A, 0x3D); }

QColor red(const QPalette& palette) { return isDark(palette) ? QColor(0xFF, 0x45, 0x3A) : QColor(0xD7, 0x00, 0x15); }

QColor secondary(const QPalette& palette) { return TextLook::secondary(palette); }
QColor tertiary(const QPalette& palette) { return TextLook::tertiary(palette, 0.26); }
QColor accent(const QPalette& palette) { return TextLook::accent(palette); }
QColor material(const QPalette& palette) { return withAlpha(palette.color(QPalette::Window), 0.92); }
QColor hairline(const QPalette& palette) { return withAlpha(primary(palette), 0.12); }

void paintMaterialCapsule(QWidget& widget) {
    // Painting on a widget works only during its paint event, so call this from there.
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side lets the 1 pixel edge fall on whole pixels: a 100 by 28 widget
    // gives a 99 by 27 body with radius 13.5.
    QRectF body = QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(body.height(), body.width()) / 2;
    painter.setBrush(material(widget.palette()));
    painter.setPen(QPen(hairline(widget.palette()), 1));
    painter.drawRoundedRect(body, radius, radius);
}

void addShadow(QWidget& widget, double opacity, double radius, double down) {
    auto* shadow = new QGraphicsDropShadowEffect(&widget);
    // Expects opacity from 0 to 1; 0.5 gives alpha 128.
    shadow->setColor(QColor(0, 0, 0, static_cast<int>(std::lround(255 * opacity))));
    shadow->setBlurRadius(radius * 2);
    shadow->setOffset(0, down);
    // The widget takes ownership and holds one effect at a time, so this replaces any earlier one.
    widget.setGraphicsEffect(shadow);
}

}  // namespace tesselwick::ViewStyle
