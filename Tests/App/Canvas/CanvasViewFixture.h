#pragma once

#include <gtest/gtest.h>

#include <QPalette>

#include "App/Model/ControllerFixture.h"
#include "App/System/SystemFakes.h"
#include "Canvas/CanvasView.h"
#include "Support/CanvasViewTestAccess.h"

namespace tesselwick::testing {

// A canvas of 1280 × 800 over a real controller on the virtual clock.
class CanvasViewFixture : public ::testing::Test, public ControllerFixture {
public:
    std::shared_ptr<FakeThumbnailSource> thumbnailSource = std::make_shared<FakeThumbnailSource>();
    std::shared_ptr<FakeVideoSource> videoSource = std::make_shared<FakeVideoSource>();
    std::shared_ptr<ThumbnailProvider> thumbnails =
        ThumbnailProvider::make(*loop, *workers, thumbnailSource, std::make_shared<FakeIcons>());
    std::shared_ptr<VideoFrames> videoFrames = VideoFrames::make(videoSource);
    std::shared_ptr<CanvasHUD> hud = std::make_shared<CanvasHUD>();
    std::shared_ptr<BoardController> controller;
    std::unique_ptr<CanvasView> view;

    // Counts the haptic feedback the canvas asks for.
    struct CountingHaptics : Haptics {
        int levelChanges = 0;
        void levelChange() override { ++levelChanges; }
    };
    std::shared_ptr<CountingHaptics> haptics = std::make_shared<CountingHaptics>();

    // The canvas's workspace; the controller's fake unless a test replaces it.
    std::shared_ptr<Workspace> canvasWorkspace;

    CanvasServices canvasServices() {
        return CanvasServices{loop, workers, thumbnails, videoFrames,
                              canvasWorkspace ? canvasWorkspace : std::shared_ptr<Workspace>(workspace), haptics};
    }

    // Opens the board and makes its canvas at 1280 × 800, not yet shown.
    CanvasView& makeView(bool show = false) {
        controller = openBoard(false);
        view = std::make_unique<CanvasView>(controller, hud, canvasServices());
        view->resize(1280, 800);
        if (show) view->show();
        return *view;
    }

    // The canvas's pointer state and the settings the app sets, through the test door.
    PointerState& viewPointer() { return CanvasViewTestAccess::pointer(*view); }
    CanvasSettings& viewSettings() { return CanvasViewTestAccess::settings(*view); }
    const Palette& viewPalette() const { return CanvasViewTestAccess::palette(*view); }

    // n cards of 200 × 214 in rows of `perRow`, 20 apart.
    static std::vector<CanvasItem> cards(int n, int perRow = 100, int first = 1) {
        std::vector<CanvasItem> items;
        for (int i = 0; i < n; ++i)
            items.push_back(file(first + i, Rect((i % perRow) * 220.0, (i / perRow) * 234.0, 200, 214)));
        return items;
    }

    // A dark desktop palette: light text on dark windows.
    static QPalette darkQPalette() {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
        dark.setColor(QPalette::Base, QColor(20, 20, 20));
        dark.setColor(QPalette::Text, QColor(240, 240, 240));
        return dark;
    }

    static void expectColorNear(const LayerColor& c, double r, double g, double b) {
        EXPECT_NEAR(c.red, r, 0.005);
        EXPECT_NEAR(c.green, g, 0.005);
        EXPECT_NEAR(c.blue, b, 0.005);
    }

    std::size_t liveCount(ItemKind kind) const {
        std::size_t count = 0;
        for (const auto& [id, layer] : liveLayers()) count += layer->kind == kind;
        return count;
    }

    // The canvas's parts, through its test door.
    const ItemLayerMap& liveLayers() const { return CanvasViewTestAccess::layers(*view).live(); }
    const LayerPool::Layers& pooled(ItemKind kind) const { return CanvasViewTestAccess::layers(*view).pooled(kind); }
    const ConnectorShapes& connectors() const { return CanvasViewTestAccess::connectors(*view); }
    const CanvasOverview& overview() const { return CanvasViewTestAccess::overview(*view); }
    const ChangeFollowing& following() const { return CanvasViewTestAccess::following(*view); }
    const Layer::Ref& worldLayer() const { return CanvasViewTestAccess::worldLayer(*view); }
    const std::shared_ptr<GridLayer>& gridLayer() const { return CanvasViewTestAccess::gridLayer(*view); }
    const std::shared_ptr<OverviewLayer>& overviewLayer() const { return CanvasViewTestAccess::overviewLayer(*view); }
    const std::shared_ptr<ShapeLayer>& overlay() const { return CanvasViewTestAccess::overlay(*view); }
};

}  // namespace tesselwick::testing
