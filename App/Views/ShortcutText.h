#pragma once

#include <QKeySequence>
#include <QString>
#include <string_view>

namespace tesselwick {

// The key sequence of a shortcut in Qt's portable text, such as "Ctrl+Shift+I".
QKeySequence shortcutKeys(std::string_view keys);
// Its text as the desktop writes it.
QString shortcutText(std::string_view keys);
// "Zoom In (Ctrl+=)".
QString withShortcut(std::string_view text, std::string_view keys);

}  // namespace tesselwick
