#pragma once

#include <memory>

#include "Canvas/Haptics.h"
#include "Model/Workspace.h"
#include "Runtime/MainLoop.h"
#include "Runtime/Workers.h"
#include "System/ThumbnailProvider.h"
#include "System/VideoFrames.h"

namespace tesselwick {

// What the canvas needs from the app besides its controller.
struct CanvasServices {
    std::shared_ptr<MainLoop> loop;
    std::shared_ptr<Workers> workers;
    std::shared_ptr<ThumbnailProvider> thumbnails;
    std::shared_ptr<VideoFrames> videoFrames;
    std::shared_ptr<Workspace> workspace;  // may be null: no reduced motion
    std::shared_ptr<Haptics> haptics = nullptr;  // none: no haptic feedback
};

}  // namespace tesselwick
