#pragma once

#include <vector>

#include "Foundation/UUID.h"

namespace tesselwick {

// What an applied edit tells its listener: every changed id, with the parents
// of changed items, and among them the ids whose items only moved (their
// frame's origin changed, nothing else). A repacked grid moves thousands of
// cards; whatever does not follow where an item lies can pass those over.
struct ChangeNotice {
    std::vector<UUID> ids;        // ascending, each once
    std::vector<UUID> movedOnly;  // ascending, each among `ids`
};

}  // namespace tesselwick
