#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <string>
#include <string_view>

#include "Layers/SpringCurve.h"

class QPalette;
class QWidget;

namespace tesselwick {

class MainLoop;

// The looks the window's views share: text styles in logical pixels, the
// hierarchical text colours, the material behind floating bars, and the
// springs and eases their changes follow.
namespace ViewStyle {

enum class TextStyle { title2, title3, headline, body, callout, caption };

QFont font(TextStyle style);
// The UI font at `pixelSize` logical pixels.
QFont systemFont(double pixelSize, QFont::Weight weight = QFont::Normal);

QColor primary(const QPalette& palette);
QColor secondary(const QPalette& palette);  // text colour at 0.5
QColor tertiary(const QPalette& palette);   // text colour at 0.26
QColor accent(const QPalette& palette);
// Status colours, light or dark by the palette's window.
QColor green(const QPalette& palette);  // #248A3D / #30D158
QColor red(const QPalette& palette);    // #D70015 / #FF453A
QColor material(const QPalette& palette);  // window colour at 0.92, no blur behind
QColor hairline(const QPalette& palette);
QColor withAlpha(QColor color, double alpha);

using Spring = SpringCurve;

inline constexpr Spring kBarSpring{0.5, 0.85};
inline constexpr Spring kSectionSpring{0.22, 0.85};
inline constexpr double kHoverFade = 0.12;

// Paints the widget's rectangle as a capsule of the regular material with a hairline edge.
void paintMaterialCapsule(QWidget& widget);
// A black shadow of this opacity and radius, `down` pixels below.
void addShadow(QWidget& widget, double opacity, double radius, double down);

}  // namespace ViewStyle

}  // namespace tesselwick
