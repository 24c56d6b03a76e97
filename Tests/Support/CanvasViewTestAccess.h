#pragma once

#include "Canvas/CanvasView.h"

namespace tesselwick {

// The one way tests and benches reach a canvas's parts: the view's public face
// is what the app and its ports need, and nothing else can write its state.
class CanvasViewTestAccess {
public:
    // --- Layers, pools, connectors and the overview ---

    // --- Camera, pointer and the settings the app sets ---
    static CameraAnimator& cameraAnimator(CanvasView& view) { return view.cameraAnimator_; }
    static PointerState& pointer(CanvasView& view) { return view.pointer_; }
    static CanvasSettings& settings(CanvasView& view) { return view.settings_; }
    static const Palette& palette(const CanvasView& view) { return view.palette_; }
    static void setWheel(CanvasView& view, std::shared_ptr<ActionWheelPort> wheel) { view.wheel_ = std::move(wheel); }
    // As when the board's controller went while its view stays.
    static void dropController(CanvasView& view) { view.controller_.reset(); }

    // --- Ball spin and transitions ---
};

}  // namespace tesselwick
