#pragma once

namespace tesselwick::OverlaySupport {

// A translucent window over the main window looks right: offscreen, or on
// X11 with a compositing manager running (it owns _NET_WM_CM_S<screen>).
bool canOverlay();

}  // namespace tesselwick::OverlaySupport
