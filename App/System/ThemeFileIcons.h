#pragma once

#include <string>

#include "System/FileIconSource.h"

namespace tesselwick {

// File icons from the freedesktop icon theme by MIME type. The type comes from
// the file name alone (folders from one lstat), so no file is opened, run or
// followed; a .desktop file shows its type's icon, never the one it names.
// Icons are looked up in the desktop's theme, then Adwaita, then the type's
// generic icon, then the plain file icon. Needs a QGuiApplication.
class ThemeFileIcons : public FileIconSource {
public:
    static constexpr int kPixels = 256;

    ThemeFileIcons();
    PixelImagePointer icon(const std::string& path) override;

    // The freedesktop icon names tried for the path, in order.
    static std::vector<std::string> iconNames(const std::string& path);
};

}  // namespace tesselwick
