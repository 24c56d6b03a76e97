#pragma once

#include "Canvas/CanvasView.h"

namespace tesselwick {

// The one way tests and benches reach a canvas's parts: the view's public face
// is what the app and its ports need, and nothing else can write its state.
class CanvasViewTestAccess {
public:
    // --- Layers, pools, connectors and the overview ---
    static const LayerPool& layers(CanvasView& view) { return view.layers_; }
    // Drops a live layer behind the pools' back, as a lost one would be.
    static void loseLayer(CanvasView& view, const UUID& id) { view.layers_.live_.erase(id); }
    static const ConnectorShapes& connectors(CanvasView& view) { return view.connectors_; }
    static const CanvasOverview& overview(CanvasView& view) { return view.overview_; }
    static const ChangeFollowing& following(CanvasView& view) { return view.following_; }
    static const Layer::Ref& worldLayer(CanvasView& view) { return view.worldLayer_; }
    static const std::shared_ptr<GridLayer>& gridLayer(CanvasView& view) { return view.gridLayer_; }
    static const std::shared_ptr<OverviewLayer>& overviewLayer(CanvasView& view) { return view.overviewLayer_; }
    static const std::shared_ptr<ShapeLayer>& overlay(CanvasView& view) { return view.overlay_; }

    // --- Camera, pointer and the settings the app sets ---
    static CameraAnimator& cameraAnimator(CanvasView& view) { return view.cameraAnimator_; }
    static PointerState& pointer(CanvasView& view) { return view.pointer_; }
    static CanvasSettings& settings(CanvasView& view) { return view.settings_; }
    static const Palette& palette(const CanvasView& view) { return view.palette_; }
    static void setWheel(CanvasView& view, std::shared_ptr<ActionWheelPort> wheel) { view.wheel_ = std::move(wheel); }
    // As when the board's controller went while its view stays.
    static void dropController(CanvasView& view) { view.controller_.reset(); }

    // --- Ball spin and transitions ---
    static const BallSpin& ballSpin(const CanvasView& view) { return view.spin_; }
    static const BallTransitions& ballTransitions(const CanvasView& view) { return view.transitions_; }
    static const ChangeAnimation& changeAnimation(const CanvasView& view) { return view.changeAnimation_; }
};

}  // namespace tesselwick
