#pragma once

#include <string_view>

class QWidget;

namespace tesselwick {

class Defaults;

// The main window's size, place and maximized state across launches, kept in
// the user defaults as Qt's geometry bytes.
namespace WindowPlacement {

inline constexpr std::string_view kKey = "mainWindowGeometry";

// Puts the window where it was last kept, at its size and maximized state,
// its frame whole on a screen of those there are now (WindowFit); false,
// leaving the window as it is, when nothing usable was kept.
bool restore(QWidget& window, const Defaults& defaults);
void keep(const QWidget& window, Defaults& defaults);

}  // namespace WindowPlacement

}  // namespace tesselwick
