/*
 * Turns shortcuts written in portable text into key sequences and into labels; both label
 * functions parse through shortcutKeys.
 */
#include "Views/ShortcutText.h"

namespace tesselwick {

QKeySequence shortcutKeys(std::string_view keys) {
    // The length is passed because a string_view need not end in a null character.
    const QString text = QString::fromUtf8(keys.data(), static_cast<qsizetype>(keys.size()));
    return QKeySequence::fromString(text, QKeySequence::PortableText);
}

QString shortcutText(std::string_view keys) { return shortcutKeys(keys).toString(QKeySequence::NativeText); }

QString withShortcut(std::string_view text, std::string_view keys) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())) + " (" + shortcutText(keys) + ")";
}

}  // namespace tesselwick
