#include "Platform/NullUpdater.h"

namespace tesselwick {

// The flag never changes, so the first call is the only one.
Observation NullUpdater::observeCanCheck(std::function<void()> observer) {
    if (observer) observer();
    return Observation();
}

}  // namespace tesselwick
