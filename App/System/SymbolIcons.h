#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <string_view>

class QColor;
class QPalette;

namespace tesselwick {

// The one table from the symbol names the views use to freedesktop icon
// names (Adwaita when the desktop's theme lacks one), and our own drawings
// where no icon fits: "ai.stars", "lasso", "cursorarrow".
namespace SymbolIcons {

inline constexpr const char* kAIStars = "ai.stars";

// The theme icon name, or empty for a drawn symbol or an unknown name.
QString themeIconName(std::string_view symbol);
// A colour taken from the application's palette, such as the text colour at some alpha.
using Ink = QColor (*)(const QPalette&);

// The icon; drawn ones in `ink`. A null icon for an unknown name.
QIcon icon(std::string_view symbol, const QColor& ink);
// The icon in the palette's `ink`, re-tinted whenever the palette changes.
QIcon icon(std::string_view symbol, Ink ink);
// The same in the palette's window text colour.
QIcon icon(std::string_view symbol);
// The theme icon at `pixels` square, untinted; null when the theme has none.
QImage image(std::string_view symbol, int pixels);
// Makes Adwaita the fallback theme; once, at start.
void installFallbackTheme();

}  // namespace SymbolIcons

}  // namespace tesselwick
