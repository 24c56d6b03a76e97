#pragma once

#include <optional>
#include <vector>

#include "Foundation/Point.h"
#include "Foundation/Rect.h"

namespace tesselwick {

// The screens and the pointer, in global screen coordinates, y down. Main thread only.
class Screens {
public:
    struct Screen {
        Rect frame;
        Rect visibleFrame;  // without panels and docks
        friend bool operator==(const Screen&, const Screen&) = default;
    };

    virtual ~Screens() = default;
    virtual Point pointer() const = 0;
    virtual bool anyButtonHeld() const = 0;
    // In the system's order.
    virtual std::vector<Screen> screens() const = 0;
    virtual std::optional<Screen> mainScreen() const = 0;
};

}  // namespace tesselwick
