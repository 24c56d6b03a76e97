#pragma once

#include <cstdint>
#include <string>

#include "Foundation/Date.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// One entry of a board's arrangement history.
struct BoardSnapshot {
    UUID id;
    UUID boardID;
    Date created;
    std::string label;
    std::string author;
    std::int64_t files = 0;   // file cards in the arrangement
    std::int64_t groups = 0;  // regions that are not rows: groups and the Inbox

    friend bool operator==(const BoardSnapshot&, const BoardSnapshot&) = default;
};

}  // namespace tesselwick
