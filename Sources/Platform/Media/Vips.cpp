/*
 * Guards libvips start-up with a once flag; concurrent callers wait for it.
 */
#include "Platform/Media/Vips.h"

#include <mutex>

#include <vips/vips.h>

namespace tesselwick {

void startVips() {
    static std::once_flag once;
    std::call_once(once, [] { VIPS_INIT("tesselwick"); });
}

}  // namespace tesselwick
