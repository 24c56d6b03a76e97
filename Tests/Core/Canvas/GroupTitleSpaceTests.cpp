/*
 * Checks how much free room a group's title finds around it, as a vertical and a sideways
 * distance. Open groups look above and to the right, collapsed ones below and to both sides. Each
 * case builds a small board, measures one group on it and compares the distance to the nearest
 * item that counts, with 5000 when nothing limits it.
 */
#include <gtest/gtest.h>

#include "Canvas/GroupTitleSpace.h"
#include "Core/Canvas/BoardFixtures.h"

namespace tesselwick {
namespace {

using testing::card;
using testing::connectorItem;
using testing::regionItem;

// The group is looked up by id in a fresh document, so it must be among the items, and a frame
// changed between two calls takes effect.
TitleSpace measureIn(const std::vector<CanvasItem>& items, const CanvasItem& group, double zoom = 1) {
    BoardDocument document(items);
    return GroupTitleSpace::measure(&document, *document.find(group.id), zoom);
}

TEST(GroupTitleSpaceTest, ReachFollowsThePreferredScale) {
    // Reach is 260 times the preferred title scale: 1 at zoom 1, 8 at 0.1, and 12 from far out,
    // which caps it at 3120.
    EXPECT_DOUBLE_EQ(GroupTitleSpace::reach(1), 260);
    EXPECT_DOUBLE_EQ(GroupTitleSpace::reach(0.1), 2080);
    EXPECT_DOUBLE_EQ(GroupTitleSpace::reach(0.01), 3120);
    EXPECT_DOUBLE_EQ(GroupTitleSpace::reach(0.004), 3120);
}

TEST(GroupTitleSpaceTest, OpenGroupRoomAboveAndRight) {
    CanvasItem g = regionItem(Rect(0, 1000, 400, 300));
    EXPECT_EQ(measureIn({g}, g), (TitleSpace{5000, 5000}));

    CanvasItem above = card(100, 1000 - 24 - 214);
    EXPECT_DOUBLE_EQ(measureIn({g, above}, g).vertical, 24);

    CanvasItem ball = regionItem(Rect(0, 1000 - 24 - 360, 320, 360), std::nullopt, true);
    // A collapsed region above yields half the gap, 24 ÷ 2 = 12, where the card yielded all 24.
    EXPECT_DOUBLE_EQ(measureIn({g, ball}, g).vertical, 12);

    CanvasItem right = card(400 + 70, 1000);
    EXPECT_DOUBLE_EQ(measureIn({g, right}, g).sideways, 70);
}

TEST(GroupTitleSpaceTest, FarOutTheScanReachesFurther) {
    CanvasItem g = regionItem(Rect(0, 1000, 400, 300));
    CanvasItem farAbove = card(2500, 500);  // beyond 260 at zoom 1, within 3120 far out
    EXPECT_DOUBLE_EQ(measureIn({g, farAbove}, g, 1).vertical, 5000);
    EXPECT_DOUBLE_EQ(measureIn({g, farAbove}, g, 0.005).vertical, 1000 - 714);
}

TEST(GroupTitleSpaceTest, ParentLimitsANestedOpenGroup) {
    CanvasItem parent = regionItem(Rect(0, 0, 1000, 1000));
    CanvasItem g = regionItem(Rect(100, 100, 400, 300), parent.id);
    TitleSpace space = measureIn({parent, g}, g);
    // The parent's top 68 stay out of reach: 100 − 68 = 32. With the group at y 50 the result
    // would be negative, so it becomes 0.
    EXPECT_DOUBLE_EQ(space.vertical, 32);
    EXPECT_DOUBLE_EQ(space.sideways, 500);

    g.frame = Rect(100, 50, 400, 300);
    EXPECT_DOUBLE_EQ(measureIn({parent, g}, g).vertical, 0);
}

TEST(GroupTitleSpaceTest, CollapsedGroupRoomBelowAndBeside) {
    CanvasItem g = regionItem(Rect(1000, 0, 300, 356), std::nullopt, true);
    CanvasItem openBelow = regionItem(Rect(1000, 356 + 80, 400, 300));
    EXPECT_DOUBLE_EQ(measureIn({g, openBelow}, g).vertical, 40);
    CanvasItem fileBelow = card(1000, 356 + 80);
    EXPECT_DOUBLE_EQ(measureIn({g, fileBelow}, g).vertical, 80);

    CanvasItem left = card(1000 - 30 - 200, 356 - 214);
    CanvasItem right = card(1300 + 200, 356 - 214);
    EXPECT_DOUBLE_EQ(measureIn({g, left, right}, g).sideways, 30);
}

TEST(GroupTitleSpaceTest, OwnMembersHiddenItemsAndConnectorsNeverLimit) {
    CanvasItem g = regionItem(Rect(0, 1000, 400, 300));
    CanvasItem member = card(10, 1050, g.id);
    CanvasItem shut = regionItem(Rect(0, 0, 800, 990), std::nullopt, true);
    shut.frame = Rect(-2000, 3000, 320, 360);  // out of the scans, holding an item that lies above g
    // This card ends at 914, so it would cut the room to 86 if it counted; the connector's frame
    // would cut it to 50.
    CanvasItem hidden = card(0, 700, shut.id);
    CanvasItem link = connectorItem(member.id, hidden.id);
    link.frame = Rect(0, 900, 400, 50);
    EXPECT_EQ(measureIn({g, member, shut, hidden, link}, g), (TitleSpace{5000, 5000}));
}

TEST(GroupTitleSpaceTest, WithoutADocumentRoomIsUnlimited) {
    CanvasItem g = regionItem(Rect(0, 0, 400, 300));
    EXPECT_EQ(GroupTitleSpace::measure(nullptr, g, 1), TitleSpace{});
}

}  // namespace
}  // namespace tesselwick
