#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <cmath>

#include "BallsFixture.h"

namespace tesselwick::testing {
namespace {

// Keeps the parts of the view its paints covered.
class PaintRecorder final : public QObject {
public:
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

// A shown canvas over a ball of two pictures beside a row of cards, on the
// loop's virtual clock; a note far to the right.
class RestingBoard : public BallsFixture {
public:
    void SetUp() override {
        BallsFixture::SetUp();
        std::vector<CanvasItem> items = {collapsed(1, Rect(0, 0, 300, 356)), picture(11, Rect(0, 0, 100, 100), id(1)),
                                         picture(12, Rect(100, 0, 100, 50), id(1)),
                                         note(30, Rect(20000, 0, 100, 100))};
        for (const CanvasItem& card : cards(8, 4, 100)) {
            CanvasItem moved = card;
            moved.frame = moved.frame.offsetBy(400, 0);
            items.push_back(moved);
        }
        seed(items);
    }
    void TearDown() override {
        if (view) view->removeEventFilter(&recorder);
        BallsFixture::TearDown();
    }
    void show(Camera camera) {
        record.camera = camera;
        makeView(true);
        view->installEventFilter(&recorder);
        settle();
        loop->advance(1);
        QApplication::processEvents();
        // Painted whole once more: a first paint draws some card parts directly
        // that later paints copy from cached images, a shade apart.
        view->update();
        QApplication::processEvents();
    }
    // What the paints cover over `seconds` of frames.
    QRegion paintedOver(double seconds) {
        recorder.painted = QRegion();
        recorder.paints = 0;
        for (double t = 0; t < seconds; t += LayerView::kFrameInterval) {
            loop->advance(LayerView::kFrameInterval);
            QApplication::processEvents();
        }
        return recorder.painted;
    }
    // What the window holds, from the paints so far.
    QImage windowImage() const {
        return view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    Point firstTile() const { return live(1)->ball->tiles()[0]->position(); }

    PaintRecorder recorder;
};

TEST_F(RestingBoard, ATurningBallRepaintsOnlyItsOwnRectangle) {
    show(Camera({-10, -10}, 1));
    ASSERT_TRUE(ballLink());
    ASSERT_FALSE(ballLink()->isPaused());
    const QRegion painted = paintedOver(0.5);
    EXPECT_GE(recorder.paints, 25);
    // The ball's square in the view, grown by how far tiles stand out of it and a few points.
    const Rect ball = view->camera().toView(view->look(*controller->document().find(id(1))).ballRect);
    const double grow = 0.1 * ball.width() + 3;
    const Rect allowed = ball.insetBy(-grow, -grow);
    const QRect within = QRectF(allowed.minX(), allowed.minY(), allowed.width(), allowed.height()).toAlignedRect();
    EXPECT_TRUE(painted.subtracted(within).isEmpty()) << "repainted beyond the ball";
    EXPECT_TRUE(painted.intersects(QRectF(ball.minX(), ball.minY(), ball.width(), ball.height()).toAlignedRect()));

    // The window shows what a whole repaint shows, though only the ball was repainted.
    const QImage shown = windowImage();
    view->update();
    QApplication::processEvents();
    const QImage whole = windowImage();
    ASSERT_EQ(shown.size(), whole.size());
    EXPECT_EQ(shown, whole);
}

TEST_F(RestingBoard, NothingRepaintsOrTicksWhileNothingMoves) {
    show(Camera({19990, -10}, 1));  // only the note in view
    ASSERT_TRUE(view->visibleBalls().empty());
    EXPECT_TRUE(paintedOver(2).isEmpty());
    EXPECT_EQ(recorder.paints, 0);
    const std::size_t timers = loop->pendingTimers();
    loop->advance(5);
    EXPECT_EQ(loop->pendingTimers(), timers) << "a timer ticks on a board at rest";
}

// While no frames show the ball stands still; shown again it turns on from
// where it stood, not from where five seconds of turning would have taken it.
TEST_F(RestingBoard, ABallStopsWhileItsViewIsHiddenOrMinimizedAndTurnsOnFromThere) {
    show(Camera({-10, -10}, 1));
    struct Case {
        const char* name;
        std::function<void(CanvasView&)> hide;
        std::function<void(CanvasView&)> show;
    };
    const Case cases[] = {
        {"hidden", [](CanvasView& v) { v.hide(); }, [](CanvasView& v) { v.show(); }},
        {"minimized", [](CanvasView& v) { v.showMinimized(); }, [](CanvasView& v) { v.showNormal(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paintedOver(0.2);
        const Point before = firstTile();
        c.hide(*view);
        QApplication::processEvents();
        EXPECT_FALSE(view->showsFrames());
        EXPECT_TRUE(paintedOver(5).isEmpty());
        EXPECT_EQ(firstTile(), before) << "turned while hidden";
        c.show(*view);
        QApplication::processEvents();
        paintedOver(3 * LayerView::kFrameInterval);
        const Point after = firstTile();
        EXPECT_NE(after, before) << "did not turn again";
        EXPECT_LT(std::hypot(after.x - before.x, after.y - before.y), 3) << "jumped by the hidden time";
        EXPECT_GT(recorder.paints, 0);
    }
}

}  // namespace
}  // namespace tesselwick::testing
