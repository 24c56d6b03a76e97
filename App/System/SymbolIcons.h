#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <string_view>

class QColor;

namespace tesselwick {

// The one table from the symbol names the views use to freedesktop icon
// names (Adwaita when the desktop's theme lacks one), and our own drawings
// where no icon fits: "ai.stars", "lasso", "cursorarrow".
namespace SymbolIcons {

inline constexpr const char* kAIStars = "ai.stars";

// The theme icon name, or empty for a drawn symbol or an unknown name.
QString themeIconName(std::string_view symbol);
// The icon; drawn ones in `ink`. A null icon for an unknown name.
QIcon icon(std::string_view symbol, const QColor& ink);
QIcon icon(std::string_view symbol);
// The theme icon at `pixels` square, untinted; null when the theme has none.
QImage image(std::string_view symbol, int pixels);
// Makes Adwaita the fallback theme; once, at start.
void installFallbackTheme();

}  // namespace SymbolIcons

}  // namespace tesselwick
