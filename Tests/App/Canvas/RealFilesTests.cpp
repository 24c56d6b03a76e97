/*
 * Runs the canvas over image files written to disk, from scan to painted pixel. The folder is
 * added to the board as a source and scanned, the view makes cards for its files, and the
 * helper-backed provider replaces their icons with thumbnails. The test waits for that change on
 * the cards' layers, then renders the view and probes the middle of the red card.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include "Canvas/CanvasView.h"
#include "Support/CanvasViewTestAccess.h"
#include "ViewRendering.h"
#include "App/Model/SourcesFixture.h"
#include "System/HelperThumbnailSource.h"
#include "System/ThemeFileIcons.h"
#include "Support/ProgramPaths.h"

namespace tesselwick::testing {

// Real files in a real folder, added as a source: file information comes from
// the scan and thumbnails from the media helper processes.
class CanvasRealFiles : public ::testing::Test, public SourcesFixture {
public:
    // Declared before thumbnails, whose initializer passes it on: members are initialized in the
    // order they are declared.
    std::shared_ptr<HelperThumbnailSource> helpers =
        std::make_shared<HelperThumbnailSource>(*loop, tesselwick::testing::besideThisProgram(TESSELWICK_MEDIA_HELPER_PATH), 2);
    std::shared_ptr<ThumbnailProvider> thumbnails =
        ThumbnailProvider::make(*loop, *workers, helpers, std::make_shared<ThemeFileIcons>());
};

TEST_F(CanvasRealFiles, ThumbnailsOfAddedImagesComeFromTheHelper) {
    QDir().mkpath(QString::fromStdString(tree.path("Photos/Sub")));
    QImage red(400, 300, QImage::Format_RGB32);
    red.fill(QColor(220, 30, 30));
    ASSERT_TRUE(red.save(QString::fromStdString(tree.path("Photos/red.png"))));
    QImage green(300, 400, QImage::Format_RGB32);
    green.fill(QColor(30, 180, 60));
    // JPEG is lossy, so the colour probe below reads the PNG; this file only has to lose its icon.
    ASSERT_TRUE(green.save(QString::fromStdString(tree.path("Photos/green.jpg")), nullptr, 95));
    tree.file("Photos/notes.txt", "plain text");
    tree.file("Photos/Sub/inner.txt", "more text");

    auto controller = openBoard(false);
    auto hud = std::make_shared<CanvasHUD>();
    CanvasView view(controller, hud, CanvasServices{loop, workers, thumbnails, VideoFrames::make(helpers), workspace});
    view.resize(1280, 800);
    view.show();
    controller->addSources({tree.path("Photos")}, true);
    runScans();
    loop->runPending();
    const CanvasItem* redCard = card(*controller, "Photos/red.png");
    ASSERT_TRUE(redCard);
    ASSERT_TRUE(controller->info(*redCard));
    EXPECT_EQ(controller->info(*redCard)->category, FileCategory::image);
    view.setCamera(Camera::fitting(*controller->document().contentBounds(), Rect(0, 0, 1280, 800), 60, 1.5), true);
    const ItemLayerMap& layers = CanvasViewTestAccess::layers(view).live();
    auto redLayer = layers.at(redCard->id);
    auto greenLayer = layers.at(card(*controller, "Photos/green.jpg")->id);
    // The thumbnails arrive from other processes in real time, so this waits on a condition with a
    // ceiling of 60 seconds.
    ASSERT_TRUE(loop->runUntil([&] { return !redLayer->thumbIsIcon && !greenLayer->thumbIsIcon; },
                               std::chrono::seconds(60)));

    QImage image = renderView(view, "board-files");
    Point centre = view.camera().toView(redCard->frame.center());
    // The image has two pixels to a view point: a centre at (300, 200) is read at pixel (600,
    // 400).
    QColor probe = image.pixelColor(static_cast<int>(2 * centre.x), static_cast<int>(2 * centre.y));
    EXPECT_NEAR(probe.red(), 220, 6);
    EXPECT_NEAR(probe.green(), 30, 6);
    EXPECT_NEAR(probe.blue(), 30, 6);
}

}  // namespace tesselwick::testing
