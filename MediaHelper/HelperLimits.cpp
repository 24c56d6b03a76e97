#include "HelperLimits.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tesselwick {

namespace {

constexpr rlim_t kAddressSpace = rlim_t{3} << 30;

bool limit(int resource, rlim_t value) {
    struct rlimit bounds {value, value};
    return setrlimit(resource, &bounds) == 0;
}

}  // namespace

bool applyHelperLimits() {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return false;
    // The parent may have gone before the line above took effect.
    if (getppid() == 1) return false;
    // Writing a file then fails with EFBIG instead of killing the helper.
    signal(SIGXFSZ, SIG_IGN);
    // A closed answer pipe ends the helper through a failed write.
    signal(SIGPIPE, SIG_IGN);
    return limit(RLIMIT_CORE, 0) && limit(RLIMIT_FSIZE, 0) && limit(RLIMIT_AS, kAddressSpace);
}

}  // namespace tesselwick
