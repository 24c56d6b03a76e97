#pragma once

#include <memory>

#include "Runtime/Published.h"
#include "Views/MaterialCapsule.h"

class QToolButton;

namespace tesselwick {

class BoardController;
class CanvasHUD;

// The floating capsule with zoom out, the zoom percentage (actual size),
// zoom in and zoom to fit. It reaches the canvas through the controller.
class ZoomControl : public MaterialCapsule {
public:
    static constexpr double kOutFactor = 0.8;
    static constexpr double kInFactor = 1.25;

    ZoomControl(std::shared_ptr<CanvasHUD> hud, std::weak_ptr<BoardController> board, QWidget* parent = nullptr);

    QToolButton* zoomOutButton() const { return out_; }
    QToolButton* percentButton() const { return percent_; }
    QToolButton* zoomInButton() const { return in_; }
    QToolButton* fitButton() const { return fit_; }

    // Zooms about the centre of the canvas; nothing while the canvas is gone.
    void zoomBy(double factor);
    void actualSize();
    void zoomToFit();

private:
    std::shared_ptr<CanvasHUD> hud_;
    std::weak_ptr<BoardController> board_;
    QToolButton* out_;
    QToolButton* percent_;
    QToolButton* in_;
    QToolButton* fit_;
    Observation zoomObservation_;
};

}  // namespace tesselwick
