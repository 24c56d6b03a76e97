#pragma once

#include <QMargins>
#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Canvas/Balls/BallScene.h"
#include "Canvas/Camera.h"
#include "Canvas/GridLayer.h"
#include "Canvas/ItemLayer.h"
#include "Canvas/Layers/LayerView.h"
#include "Canvas/Layers/ShapeLayer.h"
#include "Canvas/OverviewRenderer.h"
#include "Canvas/Palette.h"
#include "Canvas/TitleSpaces.h"
#include "Model/BoardController.h"
#include "Model/CanvasHUD.h"
#include "Model/CanvasPort.h"
#include "Model/Workspace.h"
#include "Runtime/MainLoop.h"
#include "Runtime/Workers.h"
#include "System/ThumbnailProvider.h"
#include "System/VideoFrames.h"

namespace tesselwick {

// What the canvas needs from the app besides its controller.
struct CanvasServices {
    std::shared_ptr<MainLoop> loop;
    std::shared_ptr<Workers> workers;
    std::shared_ptr<ThumbnailProvider> thumbnails;
    std::shared_ptr<VideoFrames> videoFrames;
    std::shared_ptr<Workspace> workspace;  // may be null: no reduced motion
};

// The view of one open board: a layer tree under a camera, with one item layer
// per visible item, a dot grid, connectors and an overview bitmap far out.
class CanvasView : public LayerView {
public:
    // One group as the screen shows it, before or after a collapse or expand.
    struct GroupLook {
        struct Tile {
            Rect frame;  // board points
            double depth = 0.5;
            QImage image;
        };
        CanvasItem region;
        BallScene::Title title;
        std::map<UUID, Tile> tiles;  // by member card; empty unless a live ball showed them
        Rect ballRect;
    };

    CanvasView(const std::shared_ptr<BoardController>& controller, std::shared_ptr<CanvasHUD> hud,
               CanvasServices services, QWidget* parent = nullptr);
    ~CanvasView() override;

    // Fields, in order.
    std::weak_ptr<BoardController> controller;
    std::shared_ptr<CanvasHUD> hud;
    Camera camera;
    const Layer::Ref worldLayer = Layer::make();
    const std::shared_ptr<GridLayer> gridLayer = GridLayer::make();
    const Layer::Ref overviewLayer = Layer::make();
    const Layer::Ref connectorLayer = Layer::make();
    const std::shared_ptr<ShapeLayer> overlay = ShapeLayer::make();
    Palette palette;
    ItemLayerMap layersByID;
    std::map<ItemKind, std::vector<std::shared_ptr<ItemLayer>>> pools;
    std::unordered_map<UUID, std::shared_ptr<ShapeLayer>> connectorShapes;
    std::shared_ptr<OverviewRenderer> overview;
    bool inOverviewMode = false;
    bool overviewDirty = true;
    double overviewRenderedScale = 0;
    std::optional<MainLoop::TimerID> settleWork;
    bool animateNext = false;
    std::optional<MainLoop::TimerID> cameraAnimation;
    std::optional<UUID> editingID;
    QPointer<QWidget> textEditor;
    bool spaceHeld = false;
    bool spaceUsedForPan = false;
    std::optional<Point> lastMouseWorld;
    std::optional<UUID> hoveredID;
    std::shared_ptr<DisplayLink> ballLink;
    std::vector<GroupLook> pendingLooks;
    std::map<UUID, std::shared_ptr<BallTransitionHandle>> transitions;
    IDSet regionsInFlight;
    IDSet cardsInFlight;
    double animationDuration = 0.6;
    QPointer<QWidget> fileWheel;
    Layer::Ref wheelGhost;

    // Entry points of the controller (the CanvasPort calls).
    void itemsChanged(const IDSet& ids);
    void selectionChanged();
    void highlightChanged();
    void refreshFileInfo();
    void reconfigureAll() { refreshFileInfo(); }
    void animateNextChange(double duration);

    // Camera.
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
    void recycle(const std::shared_ptr<ItemLayer>& layer);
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

    // Group titles.
    TitleSpace titleSpace(const CanvasItem& group) const;
    void refreshTitleSpace();

    static constexpr double kSettleDelay = 0.18;
    static constexpr double kCameraAnimationDuration = 0.45;
    static constexpr double kCameraTick = 1.0 / 120;
    static constexpr std::size_t kPoolCapacity = 400;
    static constexpr int kOverviewItemLimit = 1400;
    static constexpr double kOverviewZoom = 0.1;
    static constexpr double kDimmedOpacity = 0.18;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Bridge;
    struct CameraAnimation {
        double start = 0;
        Camera from;
        Camera to;
        Size viewSize;
        Point fromCentre;
        Point toCentre;
    };

    // A task for the loop that runs `body` only while the view exists.
    std::function<void()> onView(std::function<void(CanvasView&)> body) const;
    void applyPalette();
    void animate(const Camera& target, bool animated);
    void stopCameraAnimation();
    void stepCameraAnimation();
    void scheduleSettle();
    void settle();
    void addLayersForNewlyVisible();
    std::shared_ptr<ItemLayer> takeLayer(ItemKind kind);
    void addLayer(const CanvasItem& item);
    void bindPixelSize(const std::shared_ptr<ItemLayer>& layer, const CanvasItem& item);
    void bindVideoDuration(const std::shared_ptr<ItemLayer>& layer, const CanvasItem& item);
    void bindThumbnail(const std::shared_ptr<ItemLayer>& layer, const CanvasItem& item,
                       const std::optional<FileInfo>& info);
    std::optional<ThumbnailProvider::Key> wantedKey(const ItemLayer& layer, const CanvasItem& item,
                                                    const std::optional<FileInfo>& info) const;
    void positionEditor() {}
    Size viewSize() const;

    CanvasServices services_;
    std::shared_ptr<Bridge> bridge_;
    QMargins safeAreaInsets_;
    std::optional<CameraAnimation> animation_;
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
