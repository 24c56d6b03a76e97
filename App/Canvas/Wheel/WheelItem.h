#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tesselwick {

// One segment of the action wheel. Without a symbol the title shows alone, larger.
struct WheelItem {
    std::string title;
    std::optional<std::string> symbol;
    std::optional<std::string> detail;  // the centre caption's addition while hovered
    std::function<void()> perform;
};

}  // namespace tesselwick
