#pragma once

#include <string>
#include <vector>

namespace tesselwick {

// The Shelf as boards and the application see it; the Shelf installs the real one.
class ShelfPort {
public:
    virtual ~ShelfPort() = default;
    // Pins files to the Shelf, in the order given.
    virtual void pin(const std::vector<std::string>& paths) = 0;
    // A tesselwick: URL the system or a second start handed over. Until
    // the Shelf exists there is nothing to do with one.
    virtual void handle(const std::string& url) { (void)url; }
};

}  // namespace tesselwick
