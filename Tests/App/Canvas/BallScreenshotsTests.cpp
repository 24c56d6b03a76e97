/*
 * Renders collapsed and open groups to images, keeps them as screenshots and probes a few pixels.
 * Each test seeds a board, calls open to build, resize and settle the view, then renders it, and
 * only then samples the image in board coordinates. The probes rely on one known colour per
 * picture number and on the fixed angle of a still ball, from which they work out the tile in
 * front.
 */
#include <QDir>
#include <QPainter>

#include "BallsFixture.h"
#include "Layers/LayerRenderer.h"
#include "ViewRendering.h"

namespace tesselwick::testing {
namespace {

// 400 × 400 points at scale 2, with motion reduced so the angle is fixed.
class BallScreenshots : public BallsFixture {
public:
    void SetUp() override {
        BallsFixture::SetUp();
        // Has to be in place before open builds the view.
        canvasWorkspace = std::make_shared<MotionlessWorkspace>();
        // Not the default camera, which the first show would replace by a fit.
        record.camera = Camera({-5, -5}, 1);
    }
    void open() {
        makeView(true);
        view->resize(400, 400);
        settle();
    }
    QImage render(const char* name) {
        QImage image = renderLayersAt2x(*view, QSize(800, 800), Qt::transparent, loop->now());
        keepScreenshot(image, TESSELWICK_BALL_SCREENSHOTS_DIR, name);
        return image;
    }
    QColor at(const QImage& image, Point boardPoint) const {
        const Point p = view->camera().toView(boardPoint);
        // The image has two pixels per point, so view point (100, 50) is pixel (200, 100).
        return image.pixelColor(static_cast<int>(2 * p.x), static_cast<int>(2 * p.y));
    }
    static void expectNear(const QColor& actual, const QColor& expected, int tolerance, const char* what) {
        EXPECT_NEAR(actual.red(), expected.red(), tolerance) << what;
        EXPECT_NEAR(actual.green(), expected.green(), tolerance) << what;
        EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << what;
    }
    // The probes of one ball: its front tile's border and picture, and its centre.
    void probeBall(const QImage& image, int group) {
        auto layer = live(group);
        ASSERT_TRUE(layer);
        const BallLayer& ball = *layer->ball;
        const auto placed = ball.placements(CanvasView::kStillBallAngle);
        ASSERT_FALSE(placed.empty());
        // The tile with the greatest depth is the one drawn in front; a tie keeps the first.
        std::size_t front = 0;
        for (std::size_t i = 0; i < placed.size(); ++i)
            if (placed[i].depth > placed[front].depth) front = i;
        // Placement frames are relative to the ball, and the ball to its group's layer; the sum of
        // both origins gives board points.
        const Point origin{layer->frame().minX() + ball.frame().minX(), layer->frame().minY() + ball.frame().minY()};
        const Rect tile = placed[front].frame.offsetBy(origin.x, origin.y);
        // At mid-height the rounded corners are out of the way, and 0.75 points in lies inside the
        // 2 point border.
        const QColor border = at(image, {tile.minX() + 0.75, tile.midY()});
        EXPECT_GT(border.red(), 200);
        EXPECT_GT(border.green(), 200);
        EXPECT_GT(border.blue(), 200);
        // The last group of a UUID's text starts at character 24 and is read as a decimal card
        // number.
        const int number = static_cast<int>(std::stoi(ball.items()[front].id.text().substr(24)));
        expectNear(at(image, tile.center()), colorOf(number), 30, "the front tile's picture");
        const QColor centre = at(image, ball.frame().offsetBy(layer->frame().minX(), layer->frame().minY()).center());
        EXPECT_NE(centre.rgb(), viewPalette().canvas.rgb()) << "the ball's centre";
    }
};

TEST_F(BallScreenshots, BallsOfOneNineAndFortyCards) {
    for (int count : {1, 9, 40}) {
        SCOPED_TRACE(count);
        std::vector<CanvasItem> items = {collapsed(1, Rect(50, 10, 300, 380))};
        for (int i = 0; i < count; ++i)
            items.push_back(picture(100 + i, Rect((i % 8) * 110.0, (i / 8) * 90.0, 100, 80 + (i % 3) * 20), id(1)));
        seed(items);
        open();
        QImage image = render(("ball-" + std::to_string(count)).c_str());
        for (const auto& tile : live(1)->ball->tiles()) EXPECT_EQ(tile->contents().width(), 8) << "every tile's picture";
        probeBall(image, 1);
        // One fixture serves all three counts, so the view and the request records are cleared
        // before the next board is seeded.
        view.reset();
        answered = 0;
        thumbnailSource->started.clear();
    }
}

TEST_F(BallScreenshots, AnOpenAndACollapsedGroupSideBySide) {
    std::vector<CanvasItem> items = {region(1, Rect(10, 10, 180, 250)), collapsed(2, Rect(210, 10, 180, 236))};
    for (int i = 0; i < 4; ++i)
        items.push_back(picture(10 + i, Rect(20 + (i % 2) * 85.0, 60 + (i / 2) * 90.0, 75, 80), id(1)));
    for (int i = 0; i < 9; ++i) items.push_back(picture(20 + i, Rect(220 + i * 10.0, 60, 100, 100), id(2)));
    seed(items);
    open();
    QImage image = render("board");
    probeBall(image, 2);
    expectNear(at(image, Rect(20, 60, 75, 80).center()), colorOf(10), 30, "an open group's card");
}

}  // namespace
}  // namespace tesselwick::testing
