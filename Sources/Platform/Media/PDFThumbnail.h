#pragma once

#include "Platform/Media/PixelImage.h"

namespace tesselwick {

// Page `page` (0 for the first) of the PDF in the open regular file `fd`,
// rendered on white and scaled so that its longer side is `box` pixels. None
// when the file is no readable PDF or has no such page. `fd` stays open.
PixelImagePointer pdfThumbnail(int fd, int box, int page = 0);

}  // namespace tesselwick
