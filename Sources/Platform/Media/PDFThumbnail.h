#pragma once

#include "Platform/Media/PixelImage.h"

namespace tesselwick {

// The first page of the PDF in the open regular file `fd`, rendered on white
// and scaled so that its longer side is `box` pixels. None when the file is no
// readable PDF or has no pages. `fd` stays open.
PixelImagePointer pdfThumbnail(int fd, int box);

}  // namespace tesselwick
