/*
 * Answers from optional callbacks: without one, the media engine counts as available when a local
 * ffmpeg is found, and the wheel preview reports false.
 */
#include "Canvas/CanvasSettings.h"

#include "VarnelCore/LocalProcess.h"

namespace tesselwick {

bool CanvasSettings::mediaEngineAvailable() const {
    return mediaEngineAvailable_ ? mediaEngineAvailable_() : varnel::LocalProcess::ffmpeg().has_value();
}

bool CanvasSettings::runWheelQuickLook() const {
    if (!wheelQuickLook_) return false;
    wheelQuickLook_();
    return true;
}

}  // namespace tesselwick
