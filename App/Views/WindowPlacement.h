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

// For a window placed without kept bytes: the window manager's frame is known
// only once the window is shown, so then, once, a frame that does not lie
// whole on its screen is fitted onto it as a restore would fit it.
void fitOnceFramed(QWidget& window);

}  // namespace WindowPlacement

}  // namespace tesselwick
