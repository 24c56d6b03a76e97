/*
 * Replaces each line separator with one space, so "a\r\nb" gets two spaces, and doubles the marks
 * Qt would interpret in action and window titles.
 */
#include "Views/DataText.h"

namespace tesselwick::DataText {

QString singleLine(const std::string& text) {
    QString line = QString::fromStdString(text);
    for (QChar& c : line) {
        const char16_t u = c.unicode();
        if (u == '\n' || u == '\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029) c = ' ';
    }
    return line;
}

QString actionTitle(const std::string& text) { return singleLine(text).replace("&", "&&"); }

QString windowTitle(const std::string& text) { return singleLine(text).replace("[*]", "[*][*]"); }

}  // namespace tesselwick::DataText
