#pragma once

#include <Qt>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "Canvas/ActionWheelPort.h"
#include "Canvas/Camera.h"
#include "Canvas/DragState.h"
#include "Canvas/TitleSpaces.h"
#include "Layers/LayerPath.h"
#include "Model/BoardController.h"

namespace tesselwick {

// A grid group's side edge under the pointer; `anchorRight` when the left edge moves.
struct CanvasColumnEdge {
    UUID id;
    bool anchorRight = false;
};

// What the pointer and pinch gestures need of the canvas they serve.
class CanvasGestureHost {
public:
    virtual ~CanvasGestureHost() = default;
    // None once the board is gone: gestures then do nothing.
    virtual std::shared_ptr<BoardController> board() const = 0;
    virtual const Camera& camera() const = 0;
    virtual void setCamera(const Camera& camera, bool notify) = 0;
    // Moves the camera there with the canvas's animation.
    virtual void animateCamera(const Camera& target) = 0;
    virtual void zoomToFit() = 0;
    virtual Rect usableViewport() const = 0;
    virtual Size viewSize() const = 0;
    // A press: the hovered video stops scrubbing and the canvas takes the focus.
    virtual void pressed() = 0;
    virtual bool spaceHeld() const = 0;
    virtual void setSpaceUsedForPan(bool used) = 0;
    virtual void setCursorShape(Qt::CursorShape shape) = 0;
    virtual void beginEditingText(const UUID& id) = 0;
    virtual void endTextEditing() = 0;
    virtual void createTextItem(ItemKind kind, Point world) = 0;
    virtual void handleDoubleClick(Point world) = 0;
    virtual std::optional<CanvasItem> regionHeader(Point world) const = 0;
    virtual std::optional<CanvasColumnEdge> columnEdge(Point world) const = 0;
    virtual std::optional<UUID> connector(Point world) const = 0;
    virtual TitleSpace titleSpace(const CanvasItem& group) const = 0;
    // The next change the board reports animates over `duration`; or, cancelled, none does.
    virtual void animateNextChange(double duration) = 0;
    virtual void cancelNextAnimation() = 0;
    // Cards under the pointer, bound at once even when the change that moves them animates.
    virtual void setCarried(const IDSet& ids) = 0;
    // Starts a drag of the file cards among `ids` out of the canvas.
    virtual void beginFileDrag(const IDSet& ids, Point viewPoint) = 0;
    // The action wheel; none until its feature attaches one.
    virtual ActionWheelPort* wheel() const = 0;
    // Switches the open wheel between formats and tools.
    virtual void setWheelAlternate(bool alternate, Point at) = 0;
    virtual void overviewGestureEnded() = 0;
    // The marquee, lasso, new group or connector outline, in view points.
    virtual void showOverlay(const LayerPath& path) = 0;
    // Where the pointer last was on the board, where pastes land.
    virtual void pointerAt(Point world) = 0;
    // The "pinchGroups" setting: whether a pinch over a group opens or closes it.
    virtual bool pinchGroupsEnabled() const = 0;
};

// The canvas's pointer gestures (pan, move, marquee, lasso, new groups and
// connectors, resizes, the wheel's drag), cards dragged over grid groups, and
// pinches that zoom or open and close a group.
class CanvasGestureHandler {
public:
    struct PointerEvent {
        Point view;
        Point world;
        bool shift = false;
        bool command = false;
        bool option = false;
    };
    // The state of one pinch: over a group until the first magnification
    // decides, driving that group's open or close, or zooming.
    struct PinchDeciding {
        UUID region;
        bool opening = false;
    };
    struct PinchToggling {
        bool opening = false;
        double progress = 0;
    };
    struct PinchZooming {};
    using PinchState = std::variant<PinchDeciding, PinchToggling, PinchZooming>;
    // Cards moved over grid groups, which make room for them.
    struct GridDrag {
        std::vector<UUID> ids;  // reading order
        IDSet sources;          // grid groups that held them
        std::optional<UUID> target;
        std::optional<std::size_t> index;
    };

    explicit CanvasGestureHandler(CanvasGestureHost& host) : host_(host) {}

    void mouseDown(const PointerEvent& event, int clickCount);
    void mouseDragged(const PointerEvent& event);
    void mouseUp(const PointerEvent& event);
    // A press or release of a button that pans.
    void beginPan(Point viewPoint) { drag_ = Drag::Panning{viewPoint}; }
    void endPan() { drag_ = Drag::None{}; }
    // Shift or Alt went down or up, with the pointer in view points.
    void flagsChanged(Qt::KeyboardModifiers modifiers, Point location);
    void magnify(double magnification, Qt::NativeGestureType type, Point viewPoint);
    // Zooms about a view point by a factor; nothing for an unusable factor.
    void zoomAbout(Point viewPoint, double factor);
    // Ends a gesture whose release will not come: cancels the live edit and
    // a pinch's open or close.
    void abandon();
    void cancelGridDrag() { gridDrag_.reset(); }

    const DragState& drag() const { return drag_; }
    const std::optional<PinchState>& pinch() const { return pinch_; }
    const std::optional<GridDrag>& gridDrag() const { return gridDrag_; }

private:
    void pressWithSelectTool(const PointerEvent& event);
    bool dragMoving(Drag::Moving& moving, const PointerEvent& event);
    void dragMarquee(const Drag::Marquee& marquee, Point world);
    void dragLasso(Drag::Lasso& lasso, Point world);
    void releaseMoving(const Drag::Moving& moving, const PointerEvent& event);
    void releaseRegion(const Drag::CreatingRegion& creating, Point world);
    void releaseConnector(const Drag::Connecting& connecting, Point world);
    void releaseWheel();
    bool openWheel(const IDSet& ids, Point viewPoint, bool tools, Point grabbedAt);
    void closeWheel();
    void setCursorAfterGesture();
    // A live step shown over `duration` seconds.
    void liveAnimated(double duration, const BoardDocument::EditBody& body);
    // Grid drag (CanvasGestureHandler+GridDrag.cpp).
    void beginGridDrag(const IDSet& ids);
    void moveDragged(const IDSet& ids, Size offset, Point world);
    bool retargetGridDrag(Point world, std::vector<UUID>& targetOrder);
    void finishGridDrag(const IDSet& ids);
    // Pinch (CanvasGestureHandler+Pinch.cpp).
    PinchState pinchTarget(Point world) const;
    void magnifyStep(double magnification, Point viewPoint);
    void endPinch(bool cancelled);
    void smartMagnify(Point viewPoint);

    CanvasGestureHost& host_;
    DragState drag_ = Drag::None{};
    std::optional<PinchState> pinch_;
    std::optional<GridDrag> gridDrag_;
};

}  // namespace tesselwick
