/*
 * Builds one helper source and passes the same object to the thumbnail provider and to the video
 * frames; the theme icons go to the thumbnail provider alone.
 */
#include "System/MediaServices.h"

#include "System/HelperThumbnailSource.h"
#include "System/ThemeFileIcons.h"
#include "System/ThumbnailProvider.h"
#include "System/VideoFrames.h"

namespace tesselwick {

void installMediaServices(MainLoop& loop, Workers& workers) {
    auto helpers = std::make_shared<HelperThumbnailSource>(loop, HelperThumbnailSource::installedHelperPath());
    ThumbnailProvider::installShared(
        ThumbnailProvider::make(loop, workers, helpers, std::make_shared<ThemeFileIcons>()));
    VideoFrames::installShared(VideoFrames::make(helpers));
}

}  // namespace tesselwick
