#pragma once

#include <functional>
#include <optional>

#include "Foundation/Rect.h"

namespace tesselwick {

// A window as the event monitors name it; null for none (a click in another program).
using NativeWindow = const void*;

// The Shelf's floating panel as its controller drives it. Frames are in
// global screen coordinates, y down. Main thread only.
class ShelfWindow {
public:
    // A cubic Bézier pacing from (0, 0) to (1, 1).
    struct Curve {
        double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
        friend bool operator==(const Curve&, const Curve&) = default;
    };

    virtual ~ShelfWindow() = default;

    virtual Rect frame() const = 0;
    virtual void setFrame(Rect frame) = 0;
    // Shows the panel above other windows without activating the app.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;

    // Sets the alpha at once, ending a running alpha animation.
    virtual void setAlpha(double alpha) = 0;
    // Animates the alpha from where it is now to `alpha`; `completion` runs
    // once the duration has passed, also when another animation replaced this one.
    virtual void animateAlpha(double alpha, double duration, std::function<void()> completion) = 0;

    // The content's horizontal offset as shown right now, when there is one.
    virtual std::optional<double> presentedTranslation() const = 0;
    // Slides the content horizontally from `from` to `to`; afterwards it rests at `to`.
    virtual void slide(double from, double to, double duration, Curve curve) = 0;
    // Puts the resting offset back to 0 without stopping a running slide.
    virtual void resetTranslation() = 0;

    // The window that local event monitors report for clicks in the panel.
    virtual NativeWindow nativeWindow() const = 0;
};

}  // namespace tesselwick
