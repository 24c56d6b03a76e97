#pragma once

#include <QKeySequence>
#include <QString>
#include <string_view>

namespace tesselwick {

// The Linux key sequence of a shortcut written with the original signs
// (⌘ Ctrl, ⌥ Alt, ⇧ Shift, then one key): "⇧⌘I" is Ctrl+Shift+I.
QKeySequence shortcutKeys(std::string_view signs);
// Its text as the desktop writes it.
QString shortcutText(std::string_view signs);
// "Zoom In (Ctrl+=)".
QString withShortcut(std::string_view text, std::string_view signs);

}  // namespace tesselwick
