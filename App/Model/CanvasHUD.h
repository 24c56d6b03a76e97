#pragma once

#include "Runtime/Published.h"

namespace tesselwick {

// The zoom the board view's zoom control shows; the canvas writes it.
class CanvasHUD {
public:
    Published<double> zoom{1.0};
};

}  // namespace tesselwick
