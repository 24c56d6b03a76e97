#pragma once

#include <QString>
#include <string>

namespace tesselwick {

// Data (board and file names, notices, job titles) as widgets show it:
// always as plain text, on one line where the view has one line.
namespace DataText {

// Line breaks and other line separators become spaces.
QString singleLine(const std::string& text);
// For a button or action title: one line, each '&' doubled so none becomes a mnemonic.
QString actionTitle(const std::string& text);
// For a window title: one line, each "[*]" doubled so Qt does not take it as the modified mark.
QString windowTitle(const std::string& text);

}  // namespace DataText

}  // namespace tesselwick
