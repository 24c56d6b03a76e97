#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace tesselwick::WheelFonts {

// The widget's font at `size` logical pixels, whatever the screen's dots per inch.
QFont font(const QWidget& widget, double size, QFont::Weight weight);
// One line cut with an ellipsis at its end to fit `width`.
QString elided(const QFont& font, const QString& text, double width);

}  // namespace tesselwick::WheelFonts
