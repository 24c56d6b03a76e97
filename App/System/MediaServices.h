#pragma once

#include "Runtime/MainLoop.h"
#include "Runtime/Workers.h"

namespace tesselwick {

// Installs the shared ThumbnailProvider and VideoFrames on their real ports:
// the media helpers installed beside the app and the icon theme. Called once
// at start, on the main thread, after the QGuiApplication exists; the loop
// and workers must outlive them.
void installMediaServices(MainLoop& loop, Workers& workers);

}  // namespace tesselwick
