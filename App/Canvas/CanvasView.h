#pragma once

#include <QMargins>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "Canvas/ActionWheelPort.h"
#include "Canvas/BallSpin.h"
#include "Canvas/BallTransitions.h"
#include "Canvas/Balls/BallScene.h"
#include "Canvas/Balls/BallTransition.h"
#include "Canvas/Camera.h"
#include "Canvas/CameraAnimator.h"
#include "Canvas/CanvasKeyHandler.h"
#include "Canvas/CanvasGestureHandler.h"
#include "Canvas/CanvasMenuHandler.h"
#include "Canvas/CanvasOverview.h"
#include "Canvas/CanvasQuickLook.h"
#include "Canvas/CanvasServices.h"
#include "Canvas/CanvasSettings.h"
#include "Canvas/CanvasTextEditing.h"
#include "Canvas/ChangeFollowing.h"
#include "Canvas/ChangedItems.h"
#include "Canvas/ConnectorShapes.h"
#include "Canvas/CanvasWheelHandler.h"
#include "Canvas/ChangeAnimation.h"
#include "Canvas/DragState.h"
#include "Canvas/GridLayer.h"
#include "Canvas/GroupLook.h"
#include "Canvas/Haptics.h"
#include "Canvas/ItemLayer.h"
#include "Canvas/LayerPool.h"
#include "Canvas/OverviewLayer.h"
#include "Canvas/Palette.h"
#include "Canvas/PointerState.h"
#include "Canvas/TitleSpaces.h"
#include "Canvas/Wheel/FileWheelView.h"
#include "Canvas/Wheel/WheelItem.h"
#include "Layers/LayerView.h"
#include "Layers/ShapeLayer.h"
#include "Model/BoardController.h"
#include "Model/CanvasHUD.h"
#include "Model/CanvasPort.h"
#include "Model/Workspace.h"
#include "Runtime/MainLoop.h"
#include "Runtime/Workers.h"
#include "System/ThumbnailProvider.h"
#include "System/VideoFrames.h"

class QDrag;
class QMenu;
class QDropEvent;

namespace tesselwick {

class InPlaceTextEditor;

// The view of one open board: a layer tree under a camera, with one item layer
// per visible item, a dot grid, connectors and an overview bitmap far out.
class CanvasView : public LayerView {
public:
    CanvasView(const std::shared_ptr<BoardController>& controller, std::shared_ptr<CanvasHUD> hud,
               CanvasServices services, QWidget* parent = nullptr);
    ~CanvasView() override;

    // Entry points of the controller (the CanvasPort calls).
    void itemsChanged(const IDSet& ids);
    // The same for ids in ascending order, each once, with their items
    // already looked up.
    void itemsChanged(const std::vector<UUID>& ids, const std::vector<ChangedItem>& items);
    void selectionChanged();
    void highlightChanged();
    void refreshFileInfo();
    void reconfigureAll() { refreshFileInfo(); }
    void animateNextChange(double duration);

    // The controller of the board shown; none once it went.
    const std::weak_ptr<BoardController>& controller() const { return controller_; }

    // Camera.
    const Camera& camera() const { return cameraAnimator_.camera(); }
    void setCamera(const Camera& camera, bool notify);
    void zoom(const Rect& rect, bool animated, double maxZoom);
    void zoomToFit(bool animated);
    void zoomToSelection();
    void setZoom(double zoom);
    void focus(const UUID& id);
    std::vector<UUID> ancestorRegions(const UUID& id) const;
    // Margins of the widgets the board view lays over the canvas.
    void setSafeAreaInsets(QMargins insets) { safeAreaInsets_ = insets; }
    Rect usableViewport() const;
    bool reduceMotion() const;

    // Culling, pools and binding.
    void updateVisible();
    void bind(const std::shared_ptr<ItemLayer>& layer, const CanvasItem& item);
    void requestThumbnails();
    double backingScale() const;

    // Connectors.
    void updateConnectors();
    std::optional<UUID> connector(Point boardPoint) const;
    static Point edgePoint(const Rect& rect, Point toward);
    static LayerPath connectorPath(const Rect& from, const Rect& to, double arrow);

    // Overview.
    void renderOverview();
    // Takes a gesture step far out without a new bitmap: false when it needs one.
    bool overviewLiveStep(const std::vector<UUID>& ids);
    // Asks for the bitmap that shows what the gesture's steps moved.
    void overviewGestureEnded();

    // Large group tints the grid paints below everything: those with nothing
    // painted under them but the grid. Marks the groups that leave theirs to it.
    std::vector<GridLayer::Tint> tintsUnderGrid(const QTransform& rootToDevice);

    // Group balls.
    // The group's file cards in reading order (rows groups: every row's cards).
    std::vector<CanvasItem> ballMembers(const UUID& group) const;
    void populateBall(const std::shared_ptr<ItemLayer>& layer, const CanvasItem& item);
    // Runs the spin while a ball is in view, else pauses it.
    void updateBallSpin();
    std::vector<std::shared_ptr<ItemLayer>> visibleBalls() const;
    void stepBalls(DisplayLink& link);
    // Every ball's angle at a media time: all turn in step, or stand still under reduced motion.
    double ballAngle(double mediaTime) const;
    static constexpr double kStillBallAngle = 0.6;

    // Ball scenes.
    // Records the looks of the regions among `ids`, in order, before a collapse or expand.
    void prepareBallTransition(const std::vector<UUID>& ids, bool collapsing);
    GroupLook look(const CanvasItem& region) const;
    // The scene between the two looks, and every member card to hide while it plays.
    std::pair<BallScene, std::vector<UUID>> scene(const GroupLook& ball, const GroupLook& open) const;
    // At most `limit` elements, evenly spaced.
    template <typename T>
    static std::vector<T> spread(const std::vector<T>& list, int limit);
    // What is on screen or cached for the card; never asks for a thumbnail.
    QImage bestImage(const CanvasItem& item) const;
    // How many display pixels a board point covers now.
    double pixelsPerPoint() const;
    static constexpr double kSceneLookAhead = 0.8;

    // Ball transitions (CanvasView+Transitions.cpp).
    // Builds a transition for every recorded look whose group changed; plays
    // them at once unless a pinch drives them.
    void runBallTransitions(bool interactive);
    std::shared_ptr<BallTransition> transition(const UUID& group) const;
    // Ends the group's transition and fades its real layers back in.
    void finishTransition(const UUID& group);
    // Moves the camera, animated, so the board rectangle is in view.
    void reveal(const Rect& rect);
    // The "groupAnimation" setting; unset means fan-out.
    void setGroupAnimation(std::function<GroupAnimation()> groupAnimation) {
        settings_.setGroupAnimation(std::move(groupAnimation));
    }
    static constexpr double kRevealFade = 0.14;
    static constexpr double kTransitionZ = 6000000;

    // Group titles.
    TitleSpace titleSpace(const CanvasItem& group) const;
    void refreshTitleSpace();

    // --- Pointer, grid drag, scroll, pinch, hit tests and text editing ---
    using PinchDeciding = CanvasGestureHandler::PinchDeciding;
    using PinchToggling = CanvasGestureHandler::PinchToggling;
    using PinchZooming = CanvasGestureHandler::PinchZooming;
    using PinchState = CanvasGestureHandler::PinchState;
    using GridDrag = CanvasGestureHandler::GridDrag;
    using ColumnEdge = CanvasColumnEdge;
    // The gesture in progress, the pinch and the cards dragged over grid groups.
    const DragState& drag() const { return gestures_.drag(); }
    const std::optional<PinchState>& pinch() const { return gestures_.pinch(); }
    const std::optional<GridDrag>& gridDrag() const { return gestures_.gridDrag(); }
    // The "pinchGroups" setting: whether a pinch over a group opens or closes it; unset means on.
    void setPinchGroups(std::function<bool()> pinchGroups) { settings_.setPinchGroups(std::move(pinchGroups)); }

    std::optional<CanvasItem> regionHeader(Point world) const;
    std::optional<ColumnEdge> columnEdge(Point world) const;
    std::optional<ColumnEdge> columnEdge(const BoardDocument& document, Point world) const;
    void createTextItem(ItemKind kind, Point world);
    // Zooms about a view point by a factor; nothing for an unusable factor.
    void zoomAbout(Point viewPoint, double factor);
    void beginEditingText(const UUID& id);
    void endTextEditing();
    void positionEditor();
    // The item whose text is being edited, and its editor.
    const std::optional<UUID>& editingID() const { return text_.editingID(); }
    const QPointer<QWidget>& textEditor() const { return text_.editor(); }
    // Ends a gesture whose release will not come: cancels the live edit and
    // a pinch's open or close.
    void abandonGestures();
    // Starts a drag of the file cards among `ids` out of the canvas.
    virtual void beginFileDrag(const IDSet& ids, Point viewPoint);
    // Ctrl+Return commits the text being edited.
    virtual bool performKeyEquivalent(QKeyEvent& event);

    // --- Keys, edit commands, hover, context menu, file drops and preview ---
    using EditCommand = CanvasEditCommand;
    using CommandState = CanvasCommandState;
    void perform(EditCommand command);
    // Whether the command's menu item is enabled, and its title.
    CommandState validate(EditCommand command) const;
    void paste();
    void copy();
    // A move of the pointer without buttons, in view points.
    void mouseMoved(Point viewPoint);
    void mouseExited();
    // Sets the cursor of the tool and the space bar.
    void cursorUpdate();
    // The context menu for a click at the view point; none without a controller.
    std::unique_ptr<QMenu> menu(Point viewPoint);
    // A drag started by a canvas of this app, which in-app targets refuse.
    static bool isCanvasDrag(const QDropEvent& event);
    // The drag of the file cards among `ids`: their file URLs in reading
    // order and their fanned icons; none without a card that has a path.
    // The drag is the canvas's child: drop it before the canvas goes.
    std::unique_ptr<QDrag> fileDrag(const IDSet& ids);
    // Shows or closes the preview of the selected file cards.
    void quickLookSelection() { quickLook_.toggle(); }
    // The selected file cards in reading order.
    std::vector<UUID> quickLookItems() const { return quickLook_.items(); }
    // What drives the preview panel for this canvas.
    CanvasQuickLook& quickLook() { return quickLook_; }
    static constexpr double kMinimumScrubWidth = 90;
    static constexpr double kScrubEndFraction = 0.995;
    static constexpr double kMaximumFramePixels = 1024;

    // --- Action wheel (CanvasView+Wheel.cpp; CanvasWheelHandler does the work) ---
    // Shift or Alt went down or up, with the pointer in view points.
    void flagsChanged(Qt::KeyboardModifiers modifiers, Point location);
    // Focuses the window's board search field on the next loop turn.
    void focusToolbarSearch();
    std::vector<WheelItem> conversionItems(const std::vector<CanvasItem>& files, bool tools);
    std::vector<WheelItem> groupItems(const CanvasItem& group, const std::vector<CanvasItem>& files);
    void showColorMenu(const UUID& id);
    // The open wheel and the ghost of the cards dragged to it.
    const QPointer<FileWheelView>& fileWheel() const { return wheels_.fileWheel(); }
    const Layer::Ref& wheelGhost() const { return wheels_.ghost(); }

    static constexpr int kOverviewItemLimit = 1400;
    static constexpr double kOverviewZoom = 0.1;
    static constexpr double kDimmedOpacity = 0.18;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showsFramesChanged() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class CanvasViewTestAccess;
    class Bridge;

    // A task for the loop that runs `body` only while the view exists.
    std::function<void()> onView(std::function<void(CanvasView&)> body) const;
    void applyPalette();
    void animate(const Camera& target, bool animated);
    void stopCameraAnimation();
    void stepCameraAnimation();
    void scheduleSettle();
    void settle();
    void addLayersForNewlyVisible();
    // Culling, thumbnails, balls, title room and connectors for the items a
    // change named and the members it hid or showed; a full pass where what
    // the last one saw no longer holds.
    void updateVisible(std::vector<UUID> changed);
    void countCulled(const BoardDocument& document);
    void requestThumbnails(const std::vector<UUID>& ids);
    void requestThumbnail(BoardController& board, const UUID& id, const std::shared_ptr<ItemLayer>& layer);
    void updateBallSpin(const std::vector<UUID>& changed);
    void refreshTitleSpace(const std::vector<ChangedItem>& changed);
    // The changed items as the document holds them now, in id order.
    void updateConnectors(const std::vector<ChangedItem>& changed);
    // Draws the connector; false when it is not to be drawn.
    bool drawConnector(const BoardController& board, const UUID& id, const CanvasItem& item);
    void addLayer(const CanvasItem& item);
    // Lets the live layer go back to its pool, with what it asked for.
    void recycle(LayerPool::const_iterator found);
    void bindPixelSize(const std::shared_ptr<ItemLayer>& layer, const CanvasItem& item);
    void bindVideoDuration(const std::shared_ptr<ItemLayer>& layer, const CanvasItem& item);
    void bindThumbnail(const std::shared_ptr<ItemLayer>& layer, const CanvasItem& item,
                       const std::optional<FileInfo>& info);
    std::optional<ThumbnailProvider::Key> wantedKey(const ItemLayer& layer, const CanvasItem& item,
                                                    const std::optional<FileInfo>& info) const;
    Size viewSize() const;

    // Pointer (CanvasView+Pointer.cpp; CanvasGestureHandler does the work).
    using PointerEvent = CanvasGestureHandler::PointerEvent;
    class GestureHost;
    std::unique_ptr<CanvasGestureHost> makeGestureHost();
    PointerEvent pointerEvent(const QMouseEvent& event) const;
    TitleSpace currentTitleSpace(const CanvasItem& group) const;
    // Double click (CanvasView+HitTests.cpp).
    void handleDoubleClick(Point world);
    // Text (CanvasView+Text.cpp).
    class TextHost;
    std::unique_ptr<CanvasTextHost> makeTextHost();
    void rebindQuietly(const UUID& id);
    bool pinchGroupsEnabled() const;
    // Keys, hover, menu, files (CanvasView+Keys/Hover/Menu/Files.cpp).
    class KeyHost;
    std::unique_ptr<CanvasKeyHost> makeKeyHost();
    // Selected items in reading order, then id.
    std::vector<CanvasItem> selectedItems() const;
    void scrubHoveredVideo(Point world);
    void setHover(std::optional<UUID> id);
    class MenuHost;
    std::shared_ptr<CanvasMenuHost> makeMenuHost();
    bool acceptsDrop(const QDropEvent& event) const;

    // Overview (CanvasView+Overview.cpp, CanvasView+OverviewRepaints.cpp).
    OverviewRenderer::Element overviewElement(const BoardController& board, const UUID& id,
                                              const CanvasItem& item) const;
    // Shows what the overview draws: holes, patches and the carried piece.
    void applyOverviewRepaints();
    // The items the pointer carries far out, when the step moved the dragged ones.
    IDSet carriedItems(const BoardDocument& document, const IDSet& ids) const;
    bool makePiece(const BoardController& board, const IDSet& carried, std::vector<Rect>& dirty);
    // Where the items the bitmap no longer shows rightly were and are; those
    // now outside the bitmap go to `outside`.
    void collectDirty(const BoardDocument& document, const IDSet& ids, std::vector<Rect>& dirty,
                      IDSet& outside) const;
    // The bitmap's pixels over the area, and its board area.
    std::optional<std::pair<QRect, Rect>> overviewPixels(const Rect& area, bool clip) const;
    void drawPatches(const BoardController& board, std::vector<Rect> dirty);

    // Action wheel (CanvasView+Wheel.cpp).
    class WheelPort;
    class WheelHost;
    std::shared_ptr<ActionWheelPort> makeWheelPort();
    std::unique_ptr<CanvasWheelHost> makeWheelHost();
    // Passes Shift and Alt presses and releases to flagsChanged; false for other keys.
    bool modifierKeyEvent(const QKeyEvent& event);

    // The layer tree: the grid and the overlay over the view, the world under
    // the camera with the overview bitmap, the item layers and the connectors.
    const Layer::Ref worldLayer_ = Layer::make();
    const std::shared_ptr<GridLayer> gridLayer_ = GridLayer::make();
    const std::shared_ptr<OverviewLayer> overviewLayer_ = OverviewLayer::make();
    // The many items a drag far out carries, drawn once, over the bitmap.
    const Layer::Ref pieceLayer_ = Layer::make();
    const Layer::Ref connectorLayer_ = Layer::make();
    const std::shared_ptr<ShapeLayer> overlay_ = ShapeLayer::make();
    LayerPool layers_;
    ConnectorShapes connectors_{connectorLayer_};
    CanvasOverview overview_;
    // So that a change costs what it changed, not what the board holds.
    ChangeFollowing following_;
    CanvasServices services_;
    std::shared_ptr<Bridge> bridge_;
    QMargins safeAreaInsets_;
    std::weak_ptr<BoardController> controller_;
    std::shared_ptr<CanvasHUD> hud_;
    Palette palette_;
    CameraAnimator cameraAnimator_;
    PointerState pointer_;
    CanvasSettings settings_;
    // The action wheel; none until its feature attaches one.
    std::shared_ptr<ActionWheelPort> wheel_;
    BallSpin spin_;
    BallTransitions transitions_;
    ChangeAnimation changeAnimation_;
    std::unique_ptr<CanvasKeyHost> keyHost_ = makeKeyHost();
    CanvasKeyHandler keys_{*keyHost_};
    std::shared_ptr<CanvasMenuHost> menuHost_ = makeMenuHost();
    CanvasMenuHandler menus_{menuHost_};
    std::unique_ptr<CanvasTextHost> textHost_ = makeTextHost();
    CanvasTextEditing text_{*textHost_};
    std::unique_ptr<CanvasWheelHost> wheelHost_ = makeWheelHost();
    CanvasWheelHandler wheels_{*wheelHost_, services_};
    std::unique_ptr<CanvasGestureHost> gestureHost_ = makeGestureHost();
    CanvasGestureHandler gestures_{*gestureHost_};
    // Last, so that the panel lets go of the canvas before anything else of it goes.
    CanvasQuickLook quickLook_{*this};
};

template <typename T>
std::vector<T> CanvasView::spread(const std::vector<T>& list, int limit) {
    const std::size_t n = list.size();
    if (limit >= 0 && static_cast<std::size_t>(limit) >= n) return list;
    if (limit <= 0) return {};
    const auto count = static_cast<std::size_t>(limit);
    std::vector<T> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i) result.push_back(list[i * n / count]);
    return result;
}

}  // namespace tesselwick
