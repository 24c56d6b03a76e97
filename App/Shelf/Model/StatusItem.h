#pragma once

#include "Shelf/Model/ShelfWindow.h"

namespace tesselwick {

// The Shelf's item in the desktop's status area; clicking it toggles the Shelf.
class StatusItem {
public:
    virtual ~StatusItem() = default;
    // The window of its button when it is one of the app's own; else null
    // (a tray icon lives in the tray host's window, so its clicks arrive as
    // clicks in another program).
    virtual NativeWindow buttonWindow() const { return nullptr; }
};

}  // namespace tesselwick
