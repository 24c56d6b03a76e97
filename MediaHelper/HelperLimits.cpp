#include "HelperLimits.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace tesselwick {

namespace {

constexpr rlim_t kAddressSpace = rlim_t{3} << 30;

// Lowers both limits to `value`; a hard limit already below it stays (raising
// it would fail).
bool limit(int resource, rlim_t value) {
    struct rlimit bounds {};
    if (getrlimit(resource, &bounds) != 0) return false;
    if (bounds.rlim_max != RLIM_INFINITY && bounds.rlim_max < value) value = bounds.rlim_max;
    bounds.rlim_cur = value;
    bounds.rlim_max = value;
    return setrlimit(resource, &bounds) == 0;
}

}  // namespace

bool applyHelperLimits() {
    // A parent that went before this took effect closed its end of the
    // socket, so the first read ends the helper all the same.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return false;
    // Writing a file then fails with EFBIG instead of killing the helper.
    signal(SIGXFSZ, SIG_IGN);
    // A closed answer pipe ends the helper through a failed write.
    signal(SIGPIPE, SIG_IGN);
    return limit(RLIMIT_CORE, 0) && limit(RLIMIT_FSIZE, 0) && limit(RLIMIT_AS, kAddressSpace);
}

}  // namespace tesselwick
