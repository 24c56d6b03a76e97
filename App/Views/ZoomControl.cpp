/*
 * Builds a row of zoom buttons whose clicks change the canvas camera, while the percentage shown
 * follows the HUD's zoom value. The two directions are separate: a click never writes the label,
 * which changes only when the observed zoom does. The board is held weakly, so each action locks
 * it anew and does nothing if the board or its canvas is gone.
 */
#include "Views/ZoomControl.h"

#include <QFrame>
#include <QToolButton>

#include "Model/BoardController.h"
#include "Model/CanvasHUD.h"
#include "System/SymbolIcons.h"
#include "Views/PresenceRules.h"
#include "Views/ShortcutText.h"
#include "Views/ViewStyle.h"
#include "Views/WindowTexts.h"

namespace tesselwick {

namespace {

QToolButton* borderless(QWidget* parent, const QString& help) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(help);
    // An icon alone has no text for a screen reader, so the tooltip's words serve as the name too.
    button->setAccessibleName(help);
    // A click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QToolButton* symbolButton(QWidget* parent, const char* symbol, const QString& help) {
    QToolButton* button = borderless(parent, help);
    button->setIcon(SymbolIcons::icon(symbol));
    button->setIconSize(QSize(14, 14));
    return button;
}

}  // namespace

ZoomControl::ZoomControl(std::shared_ptr<CanvasHUD> hud, std::weak_ptr<BoardController> board, QWidget* parent)
    : MaterialCapsule(2, QMargins(8, 5, 8, 5), parent), hud_(std::move(hud)), board_(std::move(board)) {
    using namespace WindowTexts;
    out_ = symbolButton(this, "minus", withShortcut(kZoomOut, kZoomOutKeys));
    percent_ = borderless(this, withShortcut(kActualSize, kActualSizeKeys));
    // Room for the usual percentages, so the buttons beside it do not shift as digits come and go.
    percent_->setMinimumWidth(44);
    percent_->setFont(ViewStyle::font(ViewStyle::TextStyle::body));
    in_ = symbolButton(this, "zoom.plus", withShortcut(kZoomIn, kZoomInKeys));
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(16);
    fit_ = symbolButton(this, "arrow.up.left.and.arrow.down.right", withShortcut(kZoomToFit, kZoomToFitKeys));
    for (QWidget* item : {static_cast<QWidget*>(out_), static_cast<QWidget*>(percent_), static_cast<QWidget*>(in_),
                          static_cast<QWidget*>(divider), static_cast<QWidget*>(fit_)})
        row()->addWidget(item, 0, Qt::AlignVCenter);
    connect(out_, &QToolButton::clicked, this, [this] { zoomBy(kOutFactor); });
    connect(percent_, &QToolButton::clicked, this, [this] { actualSize(); });
    connect(in_, &QToolButton::clicked, this, [this] { zoomBy(kInFactor); });
    connect(fit_, &QToolButton::clicked, this, [this] { zoomToFit(); });
    // Fills in the present zoom before the observation below takes over later changes.
    percent_->setText(PresenceRules::zoomPercent(hud_->zoom.get()));
    zoomObservation_ = hud_->zoom.observe([this](double zoom) { percent_->setText(PresenceRules::zoomPercent(zoom)); });
}

// The two button factors are reciprocal: from 100%, 0.8 gives 80% and 1.25 leads back to 100%,
// unless a limit steps in. When no camera comes back, the canvas is left alone.
void ZoomControl::zoomBy(double factor) {
    auto board = board_.lock();
    auto canvas = board ? board->canvas() : nullptr;
    if (!canvas) return;
    const Rect bounds = canvas->viewBounds();
    const Point centre = bounds.center();
    if (auto camera = PresenceRules::zoomedAboutCentre(canvas->camera(), centre, factor))
        canvas->setCamera(*camera, true);
}

void ZoomControl::actualSize() {
    auto board = board_.lock();
    auto canvas = board ? board->canvas() : nullptr;
    if (!canvas) return;
    const Camera camera = canvas->camera();
    if (camera.zoom == 1) return;
    const Rect bounds = canvas->viewBounds();
    const Point centre = bounds.center();
    // z × (1 / z) can miss 1 by one ulp; the zoom is set to exactly 1.
    if (auto moved = PresenceRules::zoomedAboutCentre(camera, centre, 1 / camera.zoom)) {
        // Keeps the point under the centre in place: it is origin + centre / zoom before and
        // origin + centre after. With origin 100, centre 400 and zoom 2 that point is 300, so the
        // new origin is -100.
        moved->origin = Point{camera.origin.x + centre.x / camera.zoom - centre.x,
                              camera.origin.y + centre.y / camera.zoom - centre.y};
        moved->zoom = 1;
        canvas->setCamera(*moved, true);
    }
}

void ZoomControl::zoomToFit() {
    auto board = board_.lock();
    if (auto canvas = board ? board->canvas() : nullptr) canvas->zoomToFit(true);
}

}  // namespace tesselwick
