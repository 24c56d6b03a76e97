// tesselwick-media-helper: reads length-prefixed requests on standard input and
// writes the answers on standard output. The app starts it; it has no options.
#include <unistd.h>

#include <cstdio>

#include <vips/vips.h>

#include "HelperLimits.h"
#include "MediaHelperServer.h"
#include "Platform/Media/Vips.h"

int main() {
    if (!tesselwick::applyHelperLimits()) {
        std::fputs("tesselwick-media-helper: could not set its resource limits\n", stderr);
        return 70;
    }
    tesselwick::startVips();
    // Each helper is one worker of a pool: no second level of threads, and no
    // operation cache holding on to files of earlier requests.
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    tesselwick::MediaHelperServer(STDIN_FILENO, STDOUT_FILENO).run();
    return 0;
}
