#include "Views/ShortcutText.h"

namespace tesselwick {

QKeySequence shortcutKeys(std::string_view signs) {
    const QString text = QString::fromUtf8(signs.data(), static_cast<qsizetype>(signs.size()));
    Qt::KeyboardModifiers modifiers;
    QString key;
    for (QChar c : text) {
        if (c == QChar(0x2318)) modifiers |= Qt::ControlModifier;
        else if (c == QChar(0x2325)) modifiers |= Qt::AltModifier;
        else if (c == QChar(0x21E7)) modifiers |= Qt::ShiftModifier;
        else key += c;
    }
    QKeySequence keyOnly = QKeySequence::fromString(key, QKeySequence::PortableText);
    if (keyOnly.isEmpty()) return {};
    return QKeySequence(keyOnly[0].key() | modifiers);
}

QString shortcutText(std::string_view signs) { return shortcutKeys(signs).toString(QKeySequence::NativeText); }

QString withShortcut(std::string_view text, std::string_view signs) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())) + " (" + shortcutText(signs) + ")";
}

}  // namespace tesselwick
