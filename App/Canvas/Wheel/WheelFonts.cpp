#include "Canvas/Wheel/WheelFonts.h"

#include <QFontMetricsF>
#include <QWidget>

namespace tesselwick::WheelFonts {

QFont font(const QWidget& widget, double size, QFont::Weight weight) {
    QFont font = widget.font();
    const int dpi = widget.logicalDpiY() > 0 ? widget.logicalDpiY() : 96;
    font.setPointSizeF(size * 72.0 / dpi);
    font.setWeight(weight);
    return font;
}

QString elided(const QFont& font, const QString& text, double width) {
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QFontMetricsF(font).elidedText(line, Qt::ElideRight, width);
}

}  // namespace tesselwick::WheelFonts
