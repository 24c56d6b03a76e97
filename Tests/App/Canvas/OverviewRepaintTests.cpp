#include <QImage>
#include <algorithm>
#include <cstdlib>

#include "GestureFixture.h"

namespace tesselwick::testing {

namespace {

constexpr int kGroups = 4;
constexpr int kCards = 60;  // three rows of twenty

// Groups of grid cards, two across, as a crowded board has them.
std::vector<CanvasItem> gridBoard() {
    std::vector<CanvasItem> items;
    for (int g = 0; g < kGroups; ++g) {
        Rect frame((g % 2) * 4600.0, (g / 2) * 3000.0, 4440, 812);
        items.push_back(ControllerFixture::region(100 + g, frame));
        for (int i = 0; i < kCards; ++i)
            items.push_back(ControllerFixture::file(1000 + g * 100 + i,
                                                    Rect(frame.origin.x + 20 + (i % 20) * 220.0,
                                                         frame.origin.y + 60 + (i / 20) * 234.0, 200, 214),
                                                    ControllerFixture::id(100 + g)));
    }
    return items;
}

}  // namespace

// Far out, a gesture's steps draw only what they change; the window must
// still show what drawing the whole board again shows.
class OverviewRepaint : public GestureFixture {
public:
    const Camera far = Camera({-200, -200}, 0.05);

    void SetUp() override {
        open(gridBoard(), far);
        settle();
        ASSERT_TRUE(overview().isOn());
    }
    void settle() {
        loop->advance(1);
        workers->runAll();
        loop->runPending();
    }
    void step(Point world) {
        moveTo(world);
        loop->advance(1.0 / 60);
        workers->runAll();
        loop->runPending();
    }
    // The same items, selection and camera drawn by a canvas of a board that
    // has seen no gesture.
    QImage redrawn() {
        BoardRecord fresh = board("Redrawn");
        fresh.camera = view->camera();
        std::vector<CanvasItem> items;
        for (const auto& [id, item] : controller->document().items()) items.push_back(item);
        store->save(fresh);
        store->saveItems(fresh.id, items, {});
        auto other = BoardController::make(fresh, store, services());
        other->setSelection(controller->selection());
        CanvasView canvas(other, std::make_shared<CanvasHUD>(), canvasServices());
        canvas.resize(1280, 800);
        canvas.show();
        settle();
        return canvas.grab().toImage();
    }
    // Pixels that differ by more than antialiasing does, outside `skip` (board points).
    int differing(const QImage& shown, const QImage& expected, std::optional<Rect> skip = std::nullopt) {
        EXPECT_EQ(shown.size(), expected.size());
        double k = shown.devicePixelRatio();
        QRect left;
        if (skip) {
            Rect r = view->camera().toView(skip->insetBy(-40, -40));
            left = QRectF(r.origin.x * k, r.origin.y * k, r.size.width * k, r.size.height * k).toAlignedRect();
        }
        int count = 0;
        for (int y = 0; y < std::min(shown.height(), expected.height()); ++y)
            for (int x = 0; x < std::min(shown.width(), expected.width()); ++x) {
                if (left.contains(x, y)) continue;
                QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
                int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
                count += d > 48;
            }
        return count;
    }
    std::uint64_t requests() const { return overview().generation(); }
    // A few edge pixels of each card may round the other way.
    static constexpr int kTolerance = 400;
};

TEST_F(OverviewRepaint, AGroupDraggedFarOutShowsWhatARedrawShows) {
    const CanvasItem grabbed = item(1100);
    controller->setSelection({id(101)});
    const std::uint64_t before = requests();
    press(grabbed.frame.center());
    for (int n = 1; n <= 6; ++n) step({grabbed.frame.midX() + 117.0 * n, grabbed.frame.midY() + 300.0 * n});
    settle();
    EXPECT_EQ(requests(), before) << "no step draws the whole board";
    EXPECT_NE(item(1100).frame, grabbed.frame);
    EXPECT_LE(differing(view->grab().toImage(), redrawn()), kTolerance) << "mid-gesture";

    release({grabbed.frame.midX() + 702, grabbed.frame.midY() + 1800});
    settle();
    EXPECT_EQ(requests(), before + 1) << "one bitmap at the end";
    EXPECT_TRUE(overviewLayer()->patches().empty());
    EXPECT_LE(differing(view->grab().toImage(), redrawn()), kTolerance) << "after the gesture";
}

// An abandoned drag puts the group back; the piece goes with the bitmap that shows it there.
TEST_F(OverviewRepaint, AnAbandonedGroupDragShowsTheGroupWhereItWas) {
    const CanvasItem grabbed = item(1100);
    controller->setSelection({id(101)});
    const QImage resting = view->grab().toImage();
    press(grabbed.frame.center());
    for (int n = 1; n <= 4; ++n) step({grabbed.frame.midX() + 400.0 * n, grabbed.frame.midY() + 400.0 * n});
    view->abandonGestures();
    settle();
    EXPECT_EQ(item(1100).frame, grabbed.frame);
    EXPECT_TRUE(overviewLayer()->patches().empty());
    EXPECT_LE(differing(view->grab().toImage(), resting), kTolerance);
    EXPECT_LE(differing(view->grab().toImage(), redrawn()), kTolerance);
}

// The card under the pointer is a layer over the bitmap and is left out of
// the comparison; the cards the grid moves aside are what is compared.
TEST_F(OverviewRepaint, ACardSweptDownItsRowsShowsWhatARedrawShows) {
    const CanvasItem swept = item(1000);
    const std::uint64_t before = requests();
    press(swept.frame.center());
    Point to = swept.frame.center();
    for (int n = 1; n <= 5; ++n) {
        to = {swept.frame.midX() + 40, swept.frame.midY() + 117.0 * n};
        step(to);
    }
    settle();
    EXPECT_EQ(requests(), before) << "no step draws the whole board";
    EXPECT_NE(controller->document().gridOrder(id(100), {}).front(), id(1000)) << "the grid made room";
    EXPECT_LE(differing(view->grab().toImage(), redrawn(), item(1000).frame), kTolerance) << "mid-gesture";

    release(to);
    settle();
    EXPECT_EQ(requests(), before + 1);
    EXPECT_LE(differing(view->grab().toImage(), redrawn()), kTolerance) << "after the gesture";
}

// A selection of many cards dragged out of one grid into another: the cards
// travel as one piece, both grids close up or make room by drawing their own
// areas again, and the drop does too.
TEST_F(OverviewRepaint, ManyCardsDroppedIntoAnotherGridShowWhatARedrawShows) {
    IDSet picked;
    for (int i = 0; i < 25; ++i) picked.insert(id(1000 + i));
    controller->setSelection(picked);
    const CanvasItem grabbed = item(1000);
    const Point target = item(1130).frame.center();
    const std::uint64_t before = requests();
    press(grabbed.frame.center());
    for (int n = 1; n <= 6; ++n)
        step({grabbed.frame.midX() + (target.x - grabbed.frame.midX()) * n / 6,
              grabbed.frame.midY() + (target.y - grabbed.frame.midY()) * n / 6});
    settle();
    EXPECT_EQ(requests(), before);
    EXPECT_LE(differing(view->grab().toImage(), redrawn()), 2 * kTolerance) << "mid-gesture";
    release(target);
    settle();
    EXPECT_EQ(requests(), before + 1);
    EXPECT_LE(differing(view->grab().toImage(), redrawn()), kTolerance) << "after the gesture";
}

}  // namespace tesselwick::testing
