#pragma once

#include <QImage>
#include <QMargins>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Canvas/Camera.h"
#include "Canvas/CanvasServices.h"
#include "Canvas/TitleSpaces.h"
#include "Canvas/Wheel/FileWheelView.h"
#include "Canvas/Wheel/WheelItem.h"
#include "Layers/Layer.h"
#include "Model/BoardController.h"

class QMenu;
class QWidget;

namespace tesselwick {

// What the action wheel needs of the canvas it serves.
class CanvasWheelHost {
public:
    virtual ~CanvasWheelHost() = default;
    // None once the board is gone: no wheel opens then.
    virtual std::shared_ptr<BoardController> board() const = 0;
    // The canvas widget: the parent of the wheel and its menus, in whose points the wheel is placed.
    virtual QWidget& canvasWidget() = 0;
    virtual const Camera& camera() const = 0;
    // Margins of the widgets laid over the canvas, which the wheel keeps clear of.
    virtual QMargins safeAreaInsets() const = 0;
    // The layer the dragged cards' ghost goes into, above the board.
    virtual Layer::Ref rootLayer() const = 0;
    virtual TitleSpace titleSpace(const CanvasItem& group) const = 0;
    // The card's picture on screen; null when it shows none.
    virtual QImage shownImage(const UUID& id) const = 0;
    virtual bool reduceMotion() const = 0;
    virtual bool mediaEngineAvailable() const = 0;
    // Shows or closes the preview of the selection.
    virtual void quickLook() = 0;
    virtual void focusToolbarSearch() = 0;
    // An open wheel replaces the grid groups' room for dragged cards.
    virtual void cancelGridDrag() = 0;
};

// The action wheel over the canvas: which wheel the dragged cards or group
// get, its entries, where it shows, the ghost of the dragged cards, and the
// menus its entries open.
class CanvasWheelHandler {
public:
    CanvasWheelHandler(CanvasWheelHost& host, CanvasServices services)
        : host_(host), services_(std::move(services)) {}

    // Shows the wheel beside the items; false when they offer none (or a conversion runs).
    bool present(const IDSet& ids, Point at, bool tools, Point grabbedAt);
    void dismiss();
    // Highlights the segment under the view point.
    void track(Point at);
    // Switches between formats and tools while the wheel is open.
    void setAlternate(bool alternate, Point at);
    void placeGhost(Point at);
    // The hovered segment's action; empty without one.
    std::function<void()> hoveredAction() const;

    std::vector<WheelItem> conversionItems(const std::vector<CanvasItem>& files, bool tools);
    std::vector<WheelItem> groupItems(const CanvasItem& group, const std::vector<CanvasItem>& files);
    void showColorMenu(const UUID& id);
    void showSortMenu(const UUID& id);
    // Shows the menu at the pointer on the next loop turn, while the canvas is visible; it is deleted once closed.
    void popUpAtPointer(QMenu* menu);

    const QPointer<FileWheelView>& fileWheel() const { return fileWheel_; }
    const Layer::Ref& ghost() const { return ghost_; }

    static constexpr double kFadeIn = 0.12;
    static constexpr double kFadeOut = 0.1;

private:
    // Reaches the handler only while its canvas lives; the canvas owns the handler.
    class Alive {
    public:
        explicit Alive(CanvasWheelHandler& handler) : canvas_(&handler.host_.canvasWidget()), handler_(&handler) {}
        CanvasWheelHandler* get() const { return canvas_ ? handler_ : nullptr; }

    private:
        QPointer<QWidget> canvas_;
        CanvasWheelHandler* handler_;
    };

    Rect anchor(const IDSet& ids, std::optional<Point> grabbedAt) const;
    Rect area() const;
    void showGhost(const QImage& image, double aspect, Point at);
    QImage groupPreview(const CanvasItem& group, const std::vector<CanvasItem>& files) const;
    // The card's picture on screen, else its file's icon; null without either.
    QImage cardImage(const CanvasItem& file) const;

    CanvasWheelHost& host_;
    CanvasServices services_;
    QPointer<FileWheelView> fileWheel_;
    Layer::Ref ghost_;
};

}  // namespace tesselwick
