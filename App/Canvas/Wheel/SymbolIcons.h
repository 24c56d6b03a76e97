#pragma once

#include <QImage>
#include <string>
#include <string_view>

namespace tesselwick::SymbolIcons {

// The freedesktop icon name standing in for a symbol name; empty when none does.
std::string_view themeName(std::string_view symbol);
// The symbol's icon at `pixels` square, from the icon theme; null when there is none.
QImage image(std::string_view symbol, int pixels);

}  // namespace tesselwick::SymbolIcons
