#pragma once

#include "Canvas/CanvasView.h"

namespace tesselwick {

// The one way tests and benches reach a canvas's parts: the view's public face
// is what the app and its ports need, and nothing else can write its state.
class CanvasViewTestAccess {
public:
    // --- Layers, pools, connectors and the overview ---

    // --- Camera, pointer and the settings the app sets ---

    // --- Ball spin and transitions ---
    static const BallSpin& ballSpin(const CanvasView& view) { return view.spin_; }
    static const BallTransitions& ballTransitions(const CanvasView& view) { return view.transitions_; }
    static const ChangeAnimation& changeAnimation(const CanvasView& view) { return view.changeAnimation_; }
};

}  // namespace tesselwick
