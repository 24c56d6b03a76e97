/*
 * Checks the action wheel's layout, choice of list, hit testing, accessible texts, segment
 * outline, caption and painting. A FakeProvider supplies the items and records which list was
 * asked for; makeWheel builds the view around it, track() moves the pointer, and results are read
 * from the dial and the hint or from an image the widget is rendered into. Points are in the
 * wheel's own coordinates with the centre at (180, 180). The provider must outlive the wheel,
 * because a switch of lists calls back into it.
 */
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "Canvas/Wheel/FileWheelView.h"
#include "System/SymbolIcons.h"
#include "Canvas/Wheel/WheelFonts.h"
#include "WheelFixture.h"

namespace tesselwick::testing {
namespace {

constexpr double kPi = std::numbers::pi;

// Angles are in radians and y grows downwards, so -pi/2 is the top, 0 the right and pi/2 the
// bottom. For example polar(115, -pi/2) is (180, 65), half way across the ring, which runs from
// radius 66 to 164.
QPointF polar(double radius, double angle) {
    return {180 + radius * std::cos(angle), 180 + radius * std::sin(angle)};
}

std::vector<WheelItem> named(std::initializer_list<const char*> titles) {
    std::vector<WheelItem> items;
    for (const char* title : titles) items.push_back({title, std::nullopt, std::nullopt, {}});
    return items;
}

// A provider with fixed lists that counts its calls.
struct FakeProvider {
    std::vector<WheelItem> primary;
    std::vector<WheelItem> alternate;
    std::vector<bool> asked;
    // The callback points at this very object, so a provider that is copied or moved after the
    // wheel is made would leave the calls recorded in the old one. It picks the list at call time
    // and returns a copy.
    WheelDialView::Provider callback() {
        return [this](bool alt) {
            asked.push_back(alt);
            return alt ? alternate : primary;
        };
    }
};

std::vector<std::string> titles(const std::vector<WheelItem>& items) {
    std::vector<std::string> result;
    for (const WheelItem& item : items) result.push_back(item.title);
    return result;
}

std::unique_ptr<FileWheelView> makeWheel(FakeProvider& provider, const std::string& title = "photo.jpg",
                                         QImage thumbnail = QImage()) {
    return std::make_unique<FileWheelView>(thumbnail, title, FileWheelView::Hints{"formats", "tools"},
                                           provider.callback());
}

// Paints into an image of twice the widget's size with a device pixel ratio of 2, so drawing still
// works in widget points: the 360 by 382 wheel gives 720 by 764 pixels. Pixels that nothing is
// painted on keep alpha 0, which the check of the empty dial relies on.
QImage rendered(QWidget& widget) {
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

// Takes a point in widget coordinates and scales it by the same factor of 2 as rendered(); the two
// must change together.
QColor pixel(const QImage& image, QPointF point) {
    return image.pixelColor(static_cast<int>(point.x() * 2), static_cast<int>(point.y() * 2));
}

}  // namespace

TEST(WheelViews, PanelDiscPillAndHintHaveTheirFrames) {
    FakeProvider provider{named({"A"}), {}, {}};
    auto wheel = makeWheel(provider);
    EXPECT_EQ(wheel->size(), QSize(360, 382));
    // Mouse events pass through to what lies below, so the hover has to come from track() and not
    // from Qt's own events.
    EXPECT_TRUE(wheel->testAttribute(Qt::WA_TransparentForMouseEvents));
    QWidget* disc = wheel->dial->parentWidget();
    QWidget* pill = wheel->hint->parentWidget();
    // Fatal on failure, because the next two lines index into the list.
    ASSERT_EQ(wheel->children().size(), 2);
    EXPECT_EQ(wheel->children()[0], disc);  // the pill lies on top
    EXPECT_EQ(wheel->children()[1], pill);
    EXPECT_EQ(disc->geometry(), QRect(0, 0, 360, 360));
    EXPECT_EQ(wheel->dial->geometry(), QRect(0, 0, 360, 360));
    // The pill covers the disc's last 6 points (354 to 360) and ends at 382, the panel's height.
    // The hint sits 6 points down inside it, so its text begins just where the disc ends.
    EXPECT_EQ(pill->geometry(), QRect(32, 354, 296, 28));
    EXPECT_EQ(wheel->hint->geometry(), QRect(0, 6, 296, 16));
    EXPECT_EQ(wheel->hint->textFormat(), Qt::PlainText);
    EXPECT_EQ(wheel->hint->text(), "formats");
}

TEST(WheelViews, ReloadAlternateAndTrackFollowTheLists) {
    const QPointF top(180, 65);  // segment 0 of any count
    // A real switch of lists drops the hover, even when the fallback brings back the same titles.
    // Setting the flag it already has neither asks the provider nor clears the hover.
    struct Step {
        const char* name;
        std::function<void(FileWheelView&)> act;
        std::vector<std::string> items;
        bool alternate;
        const char* hint;
        std::optional<int> hovered;
        std::vector<bool> asked;  // provider calls made by this step
    };
    // The steps run in order on one wheel, so each starts from the state the one before it left.
    auto steps = [&](const std::vector<std::string>& altTitles, const std::vector<bool>& switchAsks) {
        return std::vector<Step>{
            {"opened", [](FileWheelView&) {}, {"A", "B", "C"}, false, "formats", std::nullopt, {false}},  // by the constructor
            {"track the top", [&](FileWheelView& w) { w.track(top); }, {"A", "B", "C"}, false, "formats", 0, {}},
            {"same flag keeps the hover", [](FileWheelView& w) { w.setAlternate(false); }, {"A", "B", "C"}, false,
             "formats", 0, {}},
            {"switch", [](FileWheelView& w) { w.setAlternate(true); }, altTitles, true, "tools", std::nullopt,
             switchAsks},
            {"track again", [&](FileWheelView& w) { w.track(top); }, altTitles, true, "tools", 0, {}},
            {"same flag again", [](FileWheelView& w) { w.setAlternate(true); }, altTitles, true, "tools", 0, {}},
            {"back", [](FileWheelView& w) { w.setAlternate(false); }, {"A", "B", "C"}, false, "formats",
             std::nullopt, {false}},
        };
    };
    struct Case {
        const char* name;
        std::vector<WheelItem> alternate;
        std::vector<std::string> alternateTitles;
        std::vector<bool> switchAsks;  // an empty alternate list falls back to the primary one
    };
    // With no alternate items the switch asks twice, first true and then false, and shows the
    // primary list. The dial's flag and the hint still change, so they follow the requested mode
    // and not the list in use.
    for (const Case& c : {Case{"tools", named({"X", "Y"}), {"X", "Y"}, {true}},
                          Case{"no tools", {}, {"A", "B", "C"}, {true, false}}}) {
        FakeProvider provider{named({"A", "B", "C"}), c.alternate, {}};
        auto wheel = makeWheel(provider);
        for (const Step& step : steps(c.alternateTitles, c.switchAsks)) {
            SCOPED_TRACE(std::string(c.name) + ": " + step.name);
            step.act(*wheel);
            EXPECT_EQ(titles(wheel->dial->items), step.items);
            EXPECT_EQ(wheel->dial->alternate, step.alternate);
            EXPECT_EQ(wheel->hint->text().toStdString(), step.hint);
            EXPECT_EQ(wheel->dial->hovered, step.hovered);
            EXPECT_EQ(provider.asked, step.asked);
            // Without this the next step would also see the calls recorded so far.
            provider.asked.clear();
        }
    }
}

// Segment i is centred on -pi/2 + i * 2 pi / count. With four items segment 1 is centred on 0 and
// segment 3 on pi, while -pi/4 falls on the border between 0 and 1. A single item takes the whole
// ring except for the gap around pi/2, where its two ends meet.
TEST(WheelViews, OnlyPointsOnASegmentHighlight) {
    struct Case {
        const char* name;
        int count;
        QPointF point;
        std::optional<int> hovered;
    };
    // Radii 65 and 165 lie one point outside the ring's edges at 66 and 164.
    const std::vector<Case> cases{
        {"centre hole", 4, {180, 180}, std::nullopt},
        {"just inside the hole", 4, polar(65, -kPi / 2), std::nullopt},
        {"beyond the ring", 4, polar(165, -kPi / 2), std::nullopt},
        {"gap between 0 and 1", 4, polar(115, -kPi / 4), std::nullopt},
        {"top", 4, polar(115, -kPi / 2), 0},
        {"right", 4, polar(115, 0), 1},
        {"left", 4, polar(115, kPi), 3},
        {"single item: the top", 1, polar(115, -kPi / 2), 0},
        {"single item: the sides", 1, polar(115, 0), 0},
        {"single item: the gap straight down", 1, polar(115, kPi / 2), std::nullopt},
        {"no items", 0, polar(115, -kPi / 2), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WheelItem> items;
        for (int i = 0; i < c.count; ++i) items.push_back({"Item " + std::to_string(i), {}, {}, {}});
        FakeProvider provider{items, {}, {}};
        auto wheel = makeWheel(provider);
        // (170, 170) is about 14 points from the centre, inside the hole, so no segment is hovered
        // when the real point is tracked.
        wheel->track({170, 170});  // somewhere else first
        wheel->track(c.point);
        EXPECT_EQ(wheel->dial->hovered, c.hovered);
        const std::string value = c.hovered ? "Item " + std::to_string(*c.hovered) : "Choose an action";
        EXPECT_EQ(wheel->accessibleValue().toStdString(), value);
    }
}

TEST(WheelViews, AccessibleGroupNamesTheWheelAndReadsTheHoveredTitle) {
    FakeProvider provider{named({"Quick Preview", "Color"}), {}, {}};
    auto wheel = makeWheel(provider, "Trip · 3 files");
    // The interface belongs to Qt's accessibility cache, so the test does not delete it. It is
    // kept across the track() calls below, so its texts must follow the wheel's current state.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(wheel.get());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Grouping);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Action wheel for Trip · 3 files");
    EXPECT_EQ(accessible->text(QAccessible::Value), "Choose an action");
    wheel->track(polar(115, -kPi / 2));
    EXPECT_EQ(accessible->text(QAccessible::Value), "Quick Preview");
    wheel->track({180, 180});
    EXPECT_EQ(accessible->text(QAccessible::Value), "Choose an action");
}

TEST(WheelViews, SegmentOutlineRunsFromTheInnerCornerRoundTheRing) {
    for (int count : {1, 4, 7}) {
        SCOPED_TRACE(count);
        const double step = 2 * kPi / count;
        // Both ends are pulled in by 0.055 to leave the gap. For four items step is pi/2, so a is
        // about -2.301 and b about -0.840.
        const double a = -kPi / 2 - step / 2 + 0.055;
        const double b = -kPi / 2 + step / 2 - 0.055;
        const QPainterPath path = WheelDialView::segment(a, b);
        // One move, two straight sides, four corners and two arcs. QPainterPath stores a cubic
        // curve as three elements, so the corners take 12, and the arcs take 28 each: 1 + 2 + 12 +
        // 56 = 71. The count is the same however wide the segment is.
        ASSERT_EQ(path.elementCount(), 71);
        auto at = [&](int i) { return QPointF(path.elementAt(i).x, path.elementAt(i).y); };
        auto near = [](QPointF p, QPointF q) { return std::hypot(p.x() - q.x(), p.y() - q.y()) < 1e-9; };
        EXPECT_TRUE(path.elementAt(0).isMoveTo());
        // The corners have a radius of 7. The straight sides therefore run from 66 + 7 = 73 to 164
        // - 7 = 157, and the arcs begin 7 points along the curve, which is an angle of 7 / 164
        // outside and 7 / 66 inside.
        EXPECT_TRUE(near(at(0), polar(73, a)));
        EXPECT_TRUE(near(at(1), polar(157, a)));
        EXPECT_TRUE(near(at(2), polar(164, a)));  // both control points on the corner
        EXPECT_TRUE(near(at(3), polar(164, a)));
        EXPECT_TRUE(near(at(4), polar(164, a + 7.0 / 164)));
        EXPECT_TRUE(near(at(32), polar(164, b - 7.0 / 164)));
        EXPECT_TRUE(near(at(35), polar(157, b)));
        EXPECT_TRUE(near(at(36), polar(73, b)));
        EXPECT_TRUE(near(at(39), polar(66, b - 7.0 / 66)));
        EXPECT_TRUE(near(at(67), polar(66, a + 7.0 / 66)));
        EXPECT_TRUE(near(at(68), polar(66, a)));
        // The last corner ends on the starting point, which closes the outline.
        EXPECT_TRUE(near(at(70), polar(73, a)));
    }
}

TEST(WheelViews, ThumbnailFitsA54PointBoxAboveTheCaption) {
    struct Case {
        const char* name;
        QSizeF image;
        QRectF drawn;
    };
    // The box has its corner at (153, 143) and its centre at (180, 170). The 200 by 100 image is
    // scaled by 0.27 to 54 by 27, so its top is 170 - 13.5 = 156.5. Small images grow to fill the
    // box, and one without height gets the whole box, as it has no usable aspect ratio.
    for (const Case& c : {Case{"wide", {200, 100}, {153, 156.5, 54, 27}},
                          Case{"tall", {100, 200}, {166.5, 143, 27, 54}},
                          Case{"square", {8, 8}, {153, 143, 54, 54}},
                          Case{"zero height", {40, 0}, {153, 143, 54, 54}}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WheelDialView::thumbnailRect(c.image), c.drawn);
    }
}

TEST(WheelViews, CaptionTitlesAndEmptyDials) {
    FakeProvider provider{{{"Quick Preview", "eye", "3 files", {}}, {"Color", "paintpalette", {}, {}}}, {}, {}};
    auto wheel = makeWheel(provider, "Trip · 3 files");
    // With no segment hovered the caption is the wheel's own title; a hovered item replaces it
    // with its title and, if it has one, its detail.
    EXPECT_EQ(wheel->dial->caption(), "Trip · 3 files");
    wheel->track(polar(115, -kPi / 2));
    EXPECT_EQ(wheel->dial->caption(), "Quick Preview · 3 files");
    // With two items segment 1 is centred straight down.
    wheel->track(polar(115, kPi / 2));
    EXPECT_EQ(wheel->dial->caption(), "Color");  // no detail: the title alone

    // A long title is cut at its end to fit 86 points.
    QFont font = WheelFonts::font(*wheel->dial, 13, QFont::DemiBold);
    QString cut = WheelFonts::elided(font, "Convert to a very long format name indeed", 86);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    EXPECT_TRUE(cut.startsWith("Conv"));
    EXPECT_LE(QFontMetricsF(font).horizontalAdvance(cut), 86);

    // Two empty lists draw nothing at all.
    FakeProvider none;
    // A thumbnail is passed so that the check covers it too: without items it must not be drawn
    // either.
    auto empty = makeWheel(none, "x", QImage(10, 10, QImage::Format_ARGB32));
    EXPECT_TRUE(empty->dial->items.empty());
    QImage image = rendered(*empty->dial);
    // Samples every seventh row and column; the first painted sample ends the test.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) ASSERT_EQ(image.pixelColor(x, y).alpha(), 0);
}

TEST(WheelViews, HoveredSegmentIsHighlightedAndUnknownSymbolsDrawNoIcon) {
    EXPECT_TRUE(SymbolIcons::image("no.such.symbol", 20).isNull());
    EXPECT_TRUE(SymbolIcons::themeIconName("no.such.symbol").isEmpty());
    EXPECT_FALSE(SymbolIcons::themeIconName("square.dashed").isEmpty());
    // Each item takes half of the ring, the unknown symbol at the top and the item without a
    // symbol at the bottom.
    FakeProvider provider{{{"Unknown", "no.such.symbol", {}, {}}, {"Plain", {}, {}, {}}}, {}, {}};
    auto wheel = makeWheel(provider);
    wheel->track(polar(115, -kPi / 2));
    QImage image = rendered(*wheel);
    // Mid-ring, away from the label and icon places.
    EXPECT_TRUE(isHighlight(pixel(image, polar(150, -kPi / 2 + 0.6))));
    // The same place in the opposite segment must not be lit, which shows that the highlight is
    // not just the fill of every segment.
    EXPECT_FALSE(isHighlight(pixel(image, polar(150, kPi / 2 + 0.6))));
    // The unknown symbol's icon place stays the segment's fill: no ink in it.
    const QPointF label = polar(115, -kPi / 2);
    // Nine samples, 7 to 19 points above the label's place. They show the highlight colour because
    // the top segment is the hovered one.
    for (double dx : {-6.0, 0.0, 6.0})
        for (double dy : {-19.0, -13.0, -7.0})
            EXPECT_TRUE(isHighlight(pixel(image, label + QPointF(dx, dy)))) << dx << "," << dy;
}

}  // namespace tesselwick::testing

namespace tesselwick::testing {

TEST(WheelViews, IncreasedContrastStrengthensPlainSegments) {
    FakeProvider provider{named({"A", "B"}), {}, {}};
    auto wheel = makeWheel(provider);
    // Lies in segment 0 beside its label. That segment is plain for the first two renders and
    // hovered for the last two.
    const QPointF inside = polar(150, -kPi / 2 + 0.3);
    const QColor normal = pixel(rendered(*wheel), inside);
    int reads = 0;
    // The dial calls this while it paints, so a new callback takes effect at the next render
    // without a reload.
    wheel->dial->increaseContrast = [&] {
        ++reads;
        return true;
    };
    const QColor strong = pixel(rendered(*wheel), inside);
    EXPECT_EQ(reads, 1);  // once per paint
    EXPECT_GT(strong.red(), normal.red());
    // The hovered segment looks the same either way.
    wheel->track(polar(115, -kPi / 2));
    const QColor hovered = pixel(rendered(*wheel), inside);
    // Clears the callback again; painting has to work without one.
    wheel->dial->increaseContrast = {};
    EXPECT_EQ(pixel(rendered(*wheel), inside), hovered);
}

}  // namespace tesselwick::testing
