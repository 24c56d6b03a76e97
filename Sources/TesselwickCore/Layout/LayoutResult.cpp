/*
 * Collects the region frames and leaves their union, including the empty case, to Rect::unionOf.
 */
#include "Layout/LayoutResult.h"

namespace tesselwick {

std::optional<Rect> LayoutResult::bounds() const {
    std::vector<Rect> frames;
    frames.reserve(regions.size());
    for (const Region& region : regions) frames.push_back(region.frame);
    return Rect::unionOf(frames);
}

}  // namespace tesselwick
