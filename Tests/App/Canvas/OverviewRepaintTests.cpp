#include <QImage>
#include <algorithm>
#include <array>
#include <cstdlib>

#include "GestureFixture.h"

namespace tesselwick::testing {

namespace {

constexpr int kGroups = 4;
constexpr int kCards = 60;  // three rows of twenty

// Neighbours in a row differ, and each differs from the groups' tint in some
// channel by far more than antialiasing does, so a card drawn at the wrong
// place, or not at all, shows.
constexpr std::array<CanvasColor, 4> kCardColours{CanvasColor::red, CanvasColor::green, CanvasColor::blue,
                                                  CanvasColor::yellow};

constexpr int kLooseNote = 2000;

CanvasColor colourOfCard(int n) {
    return n == kLooseNote ? CanvasColor::purple : kCardColours[static_cast<std::size_t>(n % 4)];
}

// Groups of grid cards, two across, as a crowded board has them: notes of a
// card's width, filled with their colours far out.
std::vector<CanvasItem> gridBoard() {
    std::vector<CanvasItem> items;
    for (int g = 0; g < kGroups; ++g) {
        Rect frame((g % 2) * 4600.0, (g / 2) * 3000.0, 4440, 812);
        items.push_back(ControllerFixture::region(100 + g, frame));
        for (int i = 0; i < kCards; ++i) {
            int n = 1000 + g * 100 + i;
            CanvasItem card = ControllerFixture::note(n,
                                                      Rect(frame.origin.x + 20 + (i % 20) * 220.0,
                                                           frame.origin.y + 60 + (i / 20) * 234.0, 200, 214),
                                                      ControllerFixture::id(100 + g));
            card.color = colourOfCard(n);
            items.push_back(card);
        }
    }
    // A loose note lying over the second group's cards, which stays when they go.
    CanvasItem loose = ControllerFixture::note(kLooseNote, Rect(4600 + 20 + 5 * 220.0 + 100, 60 + 117, 200, 214));
    loose.color = CanvasColor::purple;
    items.push_back(loose);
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
    // Pixels outside `skip` (board points) that lie, in some channel, further
    // than antialiasing does outside the range of the expected pixel and those
    // around it: a card's edge that rounds the other way, as a bitmap over
    // other bounds draws it, is not counted; a card missing or out of place is.
    int differing(const QImage& shown, const QImage& expected, std::optional<Rect> skip = std::nullopt) {
        EXPECT_EQ(shown.size(), expected.size());
        double k = shown.devicePixelRatio();
        QRect left;
        if (skip) {
            Rect r = view->camera().toView(skip->insetBy(-40, -40));
            left = QRectF(r.origin.x * k, r.origin.y * k, r.size.width * k, r.size.height * k).toAlignedRect();
        }
        const int width = std::min(shown.width(), expected.width()), height = std::min(shown.height(), expected.height());
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (left.contains(x, y)) continue;
                QRgb a = shown.pixel(x, y);
                std::array<int, 3> low{255, 255, 255}, high{0, 0, 0};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (x + dx < 0 || y + dy < 0 || x + dx >= width || y + dy >= height) continue;
                        QRgb b = expected.pixel(x + dx, y + dy);
                        std::array<int, 3> c{qRed(b), qGreen(b), qBlue(b)};
                        for (int i = 0; i < 3; ++i) low[i] = std::min(low[i], c[i]), high[i] = std::max(high[i], c[i]);
                    }
                std::array<int, 3> c{qRed(a), qGreen(a), qBlue(a)};
                int d = 0;
                for (int i = 0; i < 3; ++i) d = std::max({d, low[i] - c[i], c[i] - high[i]});
                count += d > 48;
            }
        return count;
    }
    std::uint64_t requests() const { return overview().generation(); }
    // A few corner pixels of each card may round the other way.
    static constexpr int kTolerance = 400;

    // The colour `shown` has at a board point.
    QColor colourAt(const QImage& shown, Point world) const {
        Point p = at(world);
        double k = shown.devicePixelRatio();
        return shown.pixelColor(static_cast<int>(p.x * k), static_cast<int>(p.y * k));
    }
    // The groups' tint lies faintly over the cards; the colours apart differ by far more.
    static bool near(QColor a, QColor b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())}) <
               40;
    }
    static QColor colourOf(int n) {
        RGBColor rgb = canvasColorRGB(colourOfCard(n));
        return QColor::fromRgbF(rgb.red, rgb.green, rgb.blue);
    }
    // The named cards the window shows at their places now, in their colours;
    // empty when all are.
    std::string misdrawn(const std::vector<int>& cards) {
        QImage shown = view->grab().toImage();
        std::string wrong;
        for (int n : cards) {
            QColor c = colourAt(shown, item(n).frame.center());
            if (!near(c, colourOf(n))) wrong += " " + std::to_string(n) + " shows " + c.name().toStdString();
        }
        return wrong;
    }
    // Whether the window shows a card's colour at a board point it left.
    bool showsAt(int n, Point world) { return near(colourAt(view->grab().toImage(), world), colourOf(n)); }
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
    const std::vector<int> named{1100, 1101, 1119, 1120, 1159, kLooseNote};
    EXPECT_EQ(misdrawn(named), "") << "mid-gesture";
    EXPECT_FALSE(showsAt(1100, grabbed.frame.center())) << "the card left its place";
    EXPECT_LE(differing(view->grab().toImage(), redrawn()), kTolerance) << "mid-gesture";

    release({grabbed.frame.midX() + 702, grabbed.frame.midY() + 1800});
    settle();
    EXPECT_EQ(requests(), before + 1) << "one bitmap at the end";
    EXPECT_TRUE(overviewLayer()->patches().empty());
    EXPECT_EQ(misdrawn(named), "") << "after the gesture";
    EXPECT_FALSE(showsAt(1100, grabbed.frame.center()));
    EXPECT_LE(differing(view->grab().toImage(), redrawn()), kTolerance) << "after the gesture";
}

// An abandoned drag puts the group back; the piece goes with the bitmap that shows it there.
TEST_F(OverviewRepaint, AnAbandonedGroupDragShowsTheGroupWhereItWas) {
    const CanvasItem grabbed = item(1100);
    controller->setSelection({id(101)});
    const QImage resting = view->grab().toImage();
    press(grabbed.frame.center());
    for (int n = 1; n <= 4; ++n) step({grabbed.frame.midX() + 400.0 * n, grabbed.frame.midY() + 400.0 * n});
    const std::vector<int> named{1100, 1101, 1119, 1120, 1159, kLooseNote};
    EXPECT_EQ(misdrawn(named), "") << "mid-gesture";
    EXPECT_FALSE(showsAt(1100, grabbed.frame.center())) << "the card left its place";
    view->abandonGestures();
    settle();
    EXPECT_EQ(item(1100).frame, grabbed.frame);
    EXPECT_EQ(misdrawn(named), "") << "back at their places";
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
    // Each moved one slot back, onto a slot a card of another colour had.
    const std::vector<int> named{1001, 1002, 1019, 1020, 1021, 1040, 1059};
    EXPECT_NE(item(1001).frame, swept.frame.offsetBy(220, 0)) << "the grid moved them";
    EXPECT_EQ(misdrawn(named), "") << "mid-gesture";
    EXPECT_LE(differing(view->grab().toImage(), redrawn(), item(1000).frame), kTolerance) << "mid-gesture";

    release(to);
    settle();
    EXPECT_EQ(requests(), before + 1);
    EXPECT_EQ(misdrawn(named), "") << "after the gesture";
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
    const Point lastSlot = item(1059).frame.center();
    const std::uint64_t before = requests();
    press(grabbed.frame.center());
    for (int n = 1; n <= 6; ++n)
        step({grabbed.frame.midX() + (target.x - grabbed.frame.midX()) * n / 6,
              grabbed.frame.midY() + (target.y - grabbed.frame.midY()) * n / 6});
    settle();
    EXPECT_EQ(requests(), before);
    // The grid left closes up, the other makes room, the piece carries the picked ones.
    const std::vector<int> named{1025, 1026, 1059, 1130, 1140, 1159, 1000, 1019};
    EXPECT_EQ(misdrawn(named), "") << "mid-gesture";
    EXPECT_FALSE(showsAt(1059, lastSlot)) << "the slot emptied by closing up";
    // The piece hovers over the cards it passes, where a bitmap would draw it by id among them.
    std::optional<Rect> carried;
    for (const UUID& n : picked) carried = carried ? carried->united(controller->document().find(n)->frame)
                                                   : controller->document().find(n)->frame;
    EXPECT_LE(differing(view->grab().toImage(), redrawn(), carried), kTolerance) << "mid-gesture";
    release(target);
    settle();
    EXPECT_EQ(requests(), before + 1);
    EXPECT_EQ(misdrawn(named), "") << "after the gesture";
    EXPECT_FALSE(showsAt(1059, lastSlot));
    EXPECT_LE(differing(view->grab().toImage(), redrawn()), kTolerance) << "after the gesture";
}

}  // namespace tesselwick::testing
