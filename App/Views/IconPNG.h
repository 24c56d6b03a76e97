#pragma once

#include <string>

class QIcon;

namespace tesselwick {

// The icon drawn into a transparent side × side RGBA bitmap, as PNG bytes;
// empty for an icon without images or when encoding fails.
std::string pngData(const QIcon& icon, int side);

}  // namespace tesselwick
