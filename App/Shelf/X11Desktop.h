#pragma once

#include <optional>

#include <QWidget>

namespace tesselwick::X11Desktop {

// Whether the app talks to an X server (X11, or XWayland under Wayland);
// only then can windows be placed and the global pointer be read.
bool isAvailable();
// The buttons held anywhere on the desktop; none without X.
std::optional<bool> anyButtonHeld();
// Whether a compositing manager runs, so translucent corners show; true without X.
bool hasCompositor();
// Asks the window manager to keep the unmapped window on every desktop and
// out of the task bar and pager. Nothing without X.
void markStickyAndSkipped(QWidget& window);

}  // namespace tesselwick::X11Desktop
