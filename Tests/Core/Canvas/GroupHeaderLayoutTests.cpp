/*
 * Checks the arithmetic that places a group's title row across zoom levels: block height, scale
 * limits, the refinement loop, then open and collapsed layouts and the rectangles derived from
 * them. Stub fitters supply the title sizes, so the expected numbers depend on no real font. A
 * layout's width is in title units that the scale multiplies, so 260 at scale 8 covers 2080 on the
 * board. Origins are relative to the group's top left corner, with negative y above it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Canvas/GroupHeaderLayout.h"

namespace tesselwick {
namespace {

using namespace GroupHeaderLayout;

// A fitter that gives the same fit whatever the width, and counts its calls.
struct FixedFitter {
    explicit FixedFitter(TitleFit fit) : fit(fit) {}
    TitleFit fit;
    std::vector<std::string> titles;
    std::vector<double> widths;
    // The returned function points back to this object, so the fixture must outlive it and stay in
    // place. Titles are copied into strings because a string_view need not outlast the call.
    TitleFitter fitter() {
        return [this](std::string_view title, double width) {
            titles.emplace_back(title);
            widths.push_back(width);
            return fit;
        };
    }
};

const TitleFit kOneLine17{17, 1, 80};  // block 23, inset 9.5
const TitleSpace kUnlimited{};

CanvasItem group(Rect frame, bool collapsed = false) {
    CanvasItem item = CanvasItem::region("Photos", frame, std::nullopt);
    item.isCollapsed = collapsed;
    return item;
}

TEST(TitleFitTest, BlockHeightAndInset) {
    struct Case {
        TitleFit fit;
        double block, inset;
    };
    // The insets agree with half of what the block leaves of 42, raised to at least 2: block 23
    // gives 19 ÷ 2 = 9.5, block 40 gives 1 and so 2.
    for (const Case& c : std::vector<Case>{{{17, 1, 0}, 23, 9.5}, {{15, 2, 0}, 40, 2}, {{9, 2, 0}, 24, 9}, {{16, 2, 0}, 42, 2}}) {
        EXPECT_DOUBLE_EQ(c.fit.blockHeight(), c.block) << c.fit.size;
        EXPECT_DOUBLE_EQ(c.fit.topInset(), c.inset) << c.fit.size;
    }
}

TEST(HeaderScaleTest, LimitsFollowTheZoomAndCapFarOut) {
    struct Case {
        double zoom, preferred, margin, gap;
    };
    // The preferred scale follows 0.8 ÷ zoom, held between 1 and 12: zoom 0.5 gives 1.6, zoom 4
    // gives 0.2 and so 1, zoom 0.05 gives 16 and so 12. Margin and gap follow 5 ÷ zoom and 2 ÷
    // zoom, and stop growing at zoom 0.01.
    for (const Case& c : std::vector<Case>{{1, 1, 5, 2}, {0.5, 1.6, 10, 4}, {0.1, 8, 50, 20}, {4, 1, 1.25, 0.5},
                                           {0.05, 12, 100, 40}, {0.01, 12, 500, 200}, {0.001, 12, 500, 200}}) {
        ScaleLimits limits = scaleLimits(c.zoom);
        EXPECT_DOUBLE_EQ(limits.preferred, c.preferred) << c.zoom;
        EXPECT_DOUBLE_EQ(limits.margin, c.margin) << c.zoom;
        EXPECT_DOUBLE_EQ(limits.gap, c.gap) << c.zoom;
    }
    // A zoom that is no number is taken as far out rather than spreading NaN.
    EXPECT_DOUBLE_EQ(scaleLimits(std::nan("")).preferred, 12);
}

TEST(HeaderScaleTest, RefinementStopsAfterFiveFits) {
    int fits = 0;
    // Each proposal is one below the last scale, so the loop cannot settle: fits are made at 10,
    // 9, 8, 7 and 6.
    Refined r = refine(
        10, [&](double) { ++fits; return kOneLine17; }, [&](const TitleFit&) { return 10.0 - fits; });
    EXPECT_EQ(fits, 5);
    EXPECT_DOUBLE_EQ(r.scale, 6);  // the scale the fifth fit was made at

    fits = 0;
    // The second fit, made at 2.5, proposes 2.5 again, which ends the loop early.
    r = refine(4, [&](double) { ++fits; return kOneLine17; }, [](const TitleFit&) { return 2.5; });
    EXPECT_EQ(fits, 2);
    EXPECT_DOUBLE_EQ(r.scale, 2.5);
}

TEST(OpenHeaderLayoutTest, ZoomOneFillsTheTopBand) {
    FixedFitter f(kOneLine17);
    HeaderLayout layout = openHeaderLayout("Photos", 400, 1, kUnlimited, f.fitter());
    EXPECT_DOUBLE_EQ(layout.scale, 1);
    EXPECT_EQ(layout.origin, (Point{0, 0}));
    EXPECT_DOUBLE_EQ(layout.width, 400);
    EXPECT_FALSE(layout.isAbove);
    ASSERT_EQ(f.widths.size(), 1u);
    // The single fit is made for a row 60 wider than the region, less 34, although the layout then
    // takes the region's own width of 400.
    EXPECT_DOUBLE_EQ(f.widths[0], 400 + 60 - 34);
}

TEST(OpenHeaderLayoutTest, FarOutWithRoomAboveMovesTheTitleAbove) {
    FixedFitter f(kOneLine17);
    HeaderLayout layout = openHeaderLayout("Photos", 400, 0.1, {600, 1e9}, f.fitter());
    EXPECT_TRUE(layout.isAbove);
    EXPECT_DOUBLE_EQ(layout.scale, 8);
    // The gap of 20 plus 8 × (23 + 9.5) = 260 puts the row 280 above the frame, within the 600 of
    // room.
    EXPECT_DOUBLE_EQ(layout.origin.y, -20 - 8 * (23 + 9.5));
    EXPECT_DOUBLE_EQ(layout.width, 2080.0 / 8);

    CanvasItem item = group(Rect(100, 1000, 400, 300));
    FixedFitter g(kOneLine17);
    Rect row = headerRowRect(item, 0.1, {600, 1e9}, g.fitter());
    Rect hit = headerRect(item, 0.1, {600, 1e9}, g.fitter());
    // The row runs from 720 to 1040, so it takes in 40 of the frame itself; the hit area ends at
    // the same 1040.
    EXPECT_DOUBLE_EQ(row.minY(), 1000 - 280);
    EXPECT_DOUBLE_EQ(row.height(), 320);
    // The hit area starts just above the title: 8 × 9.5 − 2 ÷ 0.1 lower.
    EXPECT_DOUBLE_EQ(hit.minY(), 1000 - 280 + 56);
    EXPECT_DOUBLE_EQ(hit.height(), 320 - 56);
}

TEST(OpenHeaderLayoutTest, WithoutRoomAboveTheTitleStaysInside) {
    FixedFitter f(kOneLine17);
    HeaderLayout layout = openHeaderLayout("Photos", 400, 0.2, {0, 1e9}, f.fitter());
    EXPECT_FALSE(layout.isAbove);
    // At zoom 0.2 the preferred scale would be 4, but the margin of 25 leaves 43 of the 68 for a
    // block of 23, about 1.87.
    EXPECT_DOUBLE_EQ(layout.scale, (68 - 25) / 23.0);  // (68 − g) ÷ block height
    EXPECT_DOUBLE_EQ(layout.width, 400 / layout.scale);

    FixedFitter tall({9, 2, 40});  // block 24: (68 − 50) ÷ 24 < 1 keeps scale 1
    layout = openHeaderLayout("Photos", 400, 0.1, {0, 1e9}, tall.fitter());
    EXPECT_DOUBLE_EQ(layout.scale, 1);
}

TEST(OpenHeaderLayoutTest, SidewaysRoomLimitsTheWidthAbove) {
    FixedFitter f(kOneLine17);
    // The gap at zoom 0.1 is 20, so 400 + 300 − 20 = 680 undercuts the 260 × 8 = 2080 that the
    // title could otherwise take.
    HeaderLayout layout = openHeaderLayout("Photos", 400, 0.1, {600, 300}, f.fitter());
    ASSERT_TRUE(layout.isAbove);
    // min(W + S − f, max(W + 60, 260e)) = 680.
    EXPECT_DOUBLE_EQ(layout.width * layout.scale, 680);
}

TEST(OpenHeaderLayoutTest, FitsPerLayoutAreBounded) {
    // A title whose block grows as it gets more room never settles early.
    int calls = 0;
    TitleFitter growing = [&](std::string_view, double width) {
        ++calls;
        return TitleFit{9, 1 + static_cast<int>(width > 200), width};
    };
    openHeaderLayout("A long title", 300, 0.02, {100000, 100000}, growing);
    EXPECT_LE(calls, 10);
    calls = 0;
    ballHeaderLayout("A long title", {300, 356}, 0.02, {100000, 100000}, growing);
    EXPECT_LE(calls, 5);
}

TEST(BallHeaderLayoutTest, CentredUnderTheBallAndMayBeWider) {
    FixedFitter f(kOneLine17);
    HeaderLayout layout = ballHeaderLayout("Photos", {300, 356}, 0.1, {5000, 500}, f.fitter());
    EXPECT_DOUBLE_EQ(layout.scale, 8);
    // Sideways room counts on both sides here: 300 + 2 × (500 − 20) = 1260, still below 260 × 8 =
    // 2080.
    EXPECT_DOUBLE_EQ(layout.width, 1260.0 / 8);
    EXPECT_DOUBLE_EQ(layout.origin.x, (300 - 1260) / 2.0);
    EXPECT_DOUBLE_EQ(layout.origin.y, 306);
    EXPECT_FALSE(layout.isAbove);

    // Little room below: (V + 50 − f) ÷ (max(block + p, 34) + 18) = 130 ÷ 52.
    layout = ballHeaderLayout("Photos", {300, 356}, 0.1, {100, 500}, f.fitter());
    EXPECT_DOUBLE_EQ(layout.scale, 2.5);
}

TEST(HeaderRectTest, ChevronOpenCollapsedAndRow) {
    FixedFitter f(kOneLine17);
    CanvasItem open = group(Rect(100, 200, 400, 300));
    std::optional<Rect> chevron = chevronRect(open, 1, kUnlimited, f.fitter());
    ASSERT_TRUE(chevron);
    EXPECT_EQ(*chevron, Rect(100, 200, 36, 40));

    CanvasItem collapsed = group(Rect(100, 200, 300, 356), true);
    chevron = chevronRect(collapsed, 1, kUnlimited, f.fitter());
    ASSERT_TRUE(chevron);
    // Header 300 wide at scale 1; chevron and an 80-wide title centred: (266 − 80) ÷ 2.
    EXPECT_EQ(*chevron, Rect(100 + 93, 200 + 306, 36, 40));

    CanvasItem row = open;
    row.role = RegionRole::row;
    EXPECT_FALSE(chevronRect(row, 1, kUnlimited, f.fitter()));
}

TEST(HeaderRectTest, AGroupWithoutTitleIsLaidOutAsUntitled) {
    FixedFitter f(kOneLine17);
    CanvasItem item = group(Rect(0, 0, 400, 300));
    item.text.reset();
    headerRowRect(item, 1, kUnlimited, f.fitter());
    ASSERT_FALSE(f.titles.empty());
    EXPECT_EQ(f.titles.front(), "Untitled");
}

}  // namespace
}  // namespace tesselwick
