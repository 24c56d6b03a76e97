/*
 * Checks the full layout, which turns titled groups of card ids into coloured regions, card
 * origins and card sizes. Groups without members are dropped; the others get regions sized for
 * their cards, placed on shelves or by their anchors, and the whole is moved so that its top-left
 * corner meets the requested point. Card origins are absolute and keyed by id. layoutBounds has to
 * agree with the bounds of the full result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Layout/GroupLayout.h"

namespace tesselwick {
namespace {

// The ids are random, so a test that looks a card up must keep this vector or read the ids back
// from its groups.
std::vector<UUID> ids(int count) {
    std::vector<UUID> result;
    for (int i = 0; i < count; ++i) result.push_back(UUID::random());
    return result;
}

TEST(GroupLayoutLayout, NothingToLayOutGivesAnEmptyResult) {
    // The only group has no members, so no region remains and bounds is nullopt rather than an
    // empty rectangle at the point.
    const std::vector<LayoutGroup> groups{{"Empty", {}, std::nullopt}};
    const LayoutResult result = GroupLayout::layout(groups, {}, {10, 10});
    EXPECT_EQ(result, LayoutResult{});
    EXPECT_EQ(result.bounds(), std::nullopt);
}

TEST(GroupLayoutLayout, SingleGroupStartsAtThePoint) {
    const auto members = ids(3);
    const Size tall{200, 300};
    const std::vector<LayoutGroup> groups{{"Photos", members, std::nullopt}};
    // Only the second card is given a size; the other two fall back to the default card size.
    const LayoutResult result = GroupLayout::layout(groups, {{members[1], tall}}, {-50, 400});
    ASSERT_EQ(result.regions.size(), 1u);
    const auto& region = result.regions[0];
    EXPECT_EQ(region.title, "Photos");
    // Three cards make three columns: 32 + 3 × 200 + 2 × 20 + 32 = 704. The height is 72 above the
    // cards, the tallest card and 32 below.
    EXPECT_EQ(region.frame, (Rect{-50, 400, 704, 72 + 300 + 32}));
    EXPECT_EQ(region.color, CanvasColor::blue);
    EXPECT_EQ(region.members, members);
    EXPECT_EQ(region.subtitle, std::nullopt);
    // Cards start 32 in from the region's left edge, −50 + 32 = −18, and step by 220, a card width
    // plus a gap of 20.
    EXPECT_EQ(result.origins.at(members[0]), (Point{-18, 472}));
    EXPECT_EQ(result.origins.at(members[1]), (Point{202, 472}));
    EXPECT_EQ(result.origins.at(members[2]), (Point{422, 472}));
    EXPECT_EQ(result.sizes.at(members[0]), GroupLayout::cardSize);
    EXPECT_EQ(result.sizes.at(members[1]), tall);
    EXPECT_EQ(result.bounds(), region.frame);
}

TEST(GroupLayoutLayout, ColoursCountKeptGroupsOnly) {
    std::vector<LayoutGroup> groups{{"Skipped", {}, std::nullopt}};
    for (int i = 0; i < 9; ++i) groups.push_back({"G" + std::to_string(i), ids(1), std::nullopt});
    const LayoutResult result = GroupLayout::layout(groups, {}, {0, 0});
    ASSERT_EQ(result.regions.size(), 9u);
    // Eight colours, then blue again. The dropped group uses up no colour, so G0 still starts at
    // blue.
    const CanvasColor cycle[] = {CanvasColor::blue,   CanvasColor::green, CanvasColor::orange,
                                 CanvasColor::purple, CanvasColor::teal,  CanvasColor::pink,
                                 CanvasColor::yellow, CanvasColor::red,   CanvasColor::blue};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(result.regions[i].title, "G" + std::to_string(i));
        EXPECT_EQ(result.regions[i].color, cycle[i]) << i;
    }
}

TEST(GroupLayoutLayout, ShelvesEveryGroupWhenOneLacksAnAnchor) {
    // B's missing anchor is enough to put all three on shelves; the anchors of A and C are then
    // ignored.
    const std::vector<LayoutGroup> groups{{"A", ids(2), Point{0, 0}},
                                          {"B", ids(5), std::nullopt},
                                          {"C", ids(1), Point{1, 1}}};
    const LayoutResult result = GroupLayout::layout(groups, {}, {100, 200});
    // These are the default region sizes for 2, 5 and 1 cards; a single card still gets the
    // two-column width of 484.
    const std::vector<Size> sizes{{484, 318}, {704, 552}, {484, 318}};
    const auto shelves = GroupLayout::shelfPack(sizes);
    ASSERT_EQ(result.regions.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(result.regions[i].frame, shelves[i].offsetBy(100, 200)) << i;
    // Each card sits inside its region, packed from the top-left.
    EXPECT_EQ(result.origins.at(groups[1].members[0]), (Point{100 + 604 + 32, 200 + 72}));
}

TEST(GroupLayoutLayout, AnchoredGroupsAreMovedToThePoint) {
    const std::vector<LayoutGroup> groups{{"A", ids(1), Point{0, 0}},
                                          {"B", ids(2), Point{1, 0}},
                                          {"C", ids(1), Point{0, 1}}};
    const LayoutResult result = GroupLayout::layout(groups, {}, {0, 0});
    // Anchored frames (-242, -159), (764, -159), (-242, 847), moved by (242, 159).
    ASSERT_EQ(result.regions.size(), 3u);
    EXPECT_EQ(result.regions[0].frame, (Rect{0, 0, 484, 318}));
    EXPECT_EQ(result.regions[1].frame, (Rect{1006, 0, 484, 318}));
    EXPECT_EQ(result.regions[2].frame, (Rect{0, 1006, 484, 318}));
    // The far edges are 1006 + 484 = 1490 and 1006 + 318 = 1324.
    EXPECT_EQ(result.bounds(), (Rect{0, 0, 1490, 1324}));
}

TEST(GroupLayoutLayout, ACardListedTwiceKeepsItsLastPlace) {
    const auto shared = UUID::random();
    const std::vector<LayoutGroup> groups{{"A", {shared}, std::nullopt}, {"B", {UUID::random(), shared}, std::nullopt}};
    const LayoutResult result = GroupLayout::layout(groups, {}, {0, 0});
    ASSERT_EQ(result.regions.size(), 2u);
    const Rect second = result.regions[1].frame;
    // The shared card is second in B, hence one column step of 220. origins has one entry per id,
    // so the later group's place replaces the earlier one.
    EXPECT_EQ(result.origins.at(shared), (Point{second.minX() + 32 + 220, second.minY() + 72}));
    EXPECT_EQ(result.origins.size(), 2u);
    // A still lists the card as a member, although the card's origin now lies in B's region.
    EXPECT_EQ(result.regions[0].members, std::vector<UUID>{shared});
}

TEST(GroupLayoutLayout, BoundsAloneMatchTheFullLayout) {
    const auto tall = ids(3);
    struct Case {
        const char* name;
        std::vector<LayoutGroup> groups;
        Point at;
    };
    // The cases take each path: no region, one region, shelves because an anchor is missing, and
    // anchors. Fractional and large points make the two functions agree on floating-point sums as
    // well.
    const Case cases[] = {
        {"nothing", {{"Empty", {}, std::nullopt}}, {10, 10}},
        {"one group with a tall card", {{"Photos", tall, std::nullopt}}, {-50, 400}},
        {"shelves", {{"A", ids(2), Point{0, 0}}, {"B", ids(5), std::nullopt}, {"C", ids(1), Point{1, 1}}}, {0.1, 0.7}},
        {"anchors", {{"A", ids(1), Point{0, 0}}, {"B", ids(7), Point{1, 0}}, {"C", ids(1), Point{0, 1}}}, {-3, 1e6}},
    };
    // Only the one-group case contains these ids, so the other cases use default card sizes.
    const std::unordered_map<UUID, Size> sizes{{tall[1], {200, 300}}, {tall[2], {120, 1000.5}}};
    for (const Case& c : cases) {
        EXPECT_EQ(GroupLayout::layoutBounds(c.groups, sizes, c.at), GroupLayout::layout(c.groups, sizes, c.at).bounds())
            << c.name;
    }
}

}  // namespace
}  // namespace tesselwick
