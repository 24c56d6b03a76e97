#pragma once

#include <string>
#include <vector>

namespace tesselwick {

// The Shelf as boards see it; the Shelf installs the real one.
class ShelfPort {
public:
    virtual ~ShelfPort() = default;
    // Pins files to the Shelf, in the order given.
    virtual void pin(const std::vector<std::string>& paths) = 0;
};

}  // namespace tesselwick
