/*
 * Picks the wheel's fonts through TextLook and shortens its texts to one line.
 */
#include "Canvas/Wheel/WheelFonts.h"

#include <QFontMetricsF>
#include <QWidget>

#include "System/TextLook.h"

namespace tesselwick::WheelFonts {

QFont font(const QWidget& widget, double size, QFont::Weight weight) {
    return TextLook::sized(widget.font(), widget, size, weight);
}

QString elided(const QFont& font, const QString& text, double width) {
    QString line = text;
    // Line breaks become spaces first, so the whole text is measured as one line.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QFontMetricsF(font).elidedText(line, Qt::ElideRight, width);
}

}  // namespace tesselwick::WheelFonts
