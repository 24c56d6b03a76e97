#pragma once

#include <string_view>

namespace tesselwick {

// Lines for the system log that the user is never shown, under a category
// such as "board" or "mcp". Any thread.
class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void write(std::string_view category, std::string_view line) = 0;
};

}  // namespace tesselwick
