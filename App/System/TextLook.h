#pragma once

#include <QColor>
#include <QFont>

class QPalette;
class QWidget;

// The text looks the window's views, the Shelf and the wheel share: fonts
// sized in logical pixels whatever the screen's dots per inch, and the
// hierarchical text colours.
namespace tesselwick::TextLook {

// `base` at `size` logical pixels on the widget's screen.
QFont sized(QFont base, const QWidget& widget, double size, QFont::Weight weight);
// The font's size in logical pixels on the widget's screen.
double pixelSize(const QWidget& widget, const QFont& font);

QColor withAlpha(QColor color, double alpha);
QColor primary(const QPalette& palette);
QColor secondary(const QPalette& palette);  // primary at 0.5
// Primary at the caller's own alpha: each surface keeps its faint tone.
QColor tertiary(const QPalette& palette, double alpha);
QColor accent(const QPalette& palette);

}  // namespace tesselwick::TextLook
