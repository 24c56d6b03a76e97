/*
 * Tests how the groups to measure again are found after a board changes. Each group is measured
 * together with the sources of its result, and the watch records these; after an edit, the changed
 * items are handed to the watch, which names the groups whose title room may differ. Since
 * collapsing a group also hides or shows its members, HidingRegions adds those members to the
 * changed ids first. The tests compare the named groups with a full new measurement, so recording
 * has to come before the edit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "Canvas/HidingRegions.h"
#include "Canvas/TitleSpaceWatch.h"
#include "Core/Canvas/BoardFixtures.h"

namespace tesselwick {
namespace {

using testing::numberedFile;
using testing::numberedID;
using testing::numberedRegion;

UUID id(int n) { return numberedID(n); }

// Group 1 with card 2 24 points above it and card 4 70 points to its right;
// card 2 belongs to group 3 far off, which it sticks out of. Group 6 sits in
// group 5, 32 points below its parent's header band. Card 7 is far from all.
std::vector<CanvasItem> board(bool thirdCollapsed) {
    // Group 3 exists open or collapsed from the start, so that the table can test both directions
    // of the toggle on card 2, its member.
    CanvasItem third = numberedRegion(3, Rect(3000, 0, 300, 300));
    third.isCollapsed = thirdCollapsed;
    return {numberedRegion(1, Rect(0, 1000, 400, 300)),
            numberedFile(2, Rect(100, 762, 200, 214), id(3)),
            third,
            numberedFile(4, Rect(470, 1000, 200, 214)),
            numberedRegion(5, Rect(0, 3000, 1000, 1000)),
            [] {
                CanvasItem nested = numberedRegion(6, Rect(100, 3100, 400, 300));
                nested.parentID = id(5);
                return nested;
            }(),
            numberedFile(7, Rect(20000, 20000, 200, 214))};
}

using Change = std::function<void(Transaction&)>;
// Changes the frame of this one item only; members of a moved group are not shifted here.
void moveBy(Transaction& t, int n, double dx, double dy) {
    t.update(id(n), [&](CanvasItem& item) { item.frame = item.frame.offsetBy(dx, dy); });
}

// Every group whose room a change alters is among those the watch names, and
// a change far from every group names none.
TEST(TitleSpaceWatchTest, AChangeNamesEveryGroupWhoseRoomItAlters) {
    struct Case {
        // One edit on a fresh board. `altered` may only hold groups that are measured beforehand
        // (1, 5 and 6), because looking up another one in `before` would quietly create a default
        // entry to compare with.
        const char* name;
        bool thirdCollapsed;
        Change change;
        std::vector<int> altered;  // groups whose room must change, to show the case bites
    };
    // The second case takes card 7 from (20000, 20000) to (100, 776), where it ends at 776 + 214 =
    // 990, 10 points above group 1. When the parent moves, only group 5's own frame changes, yet
    // group 6 inside it must be named.
    const std::vector<Case> cases = {
        {"the card that set the room moves away", false, [](Transaction& t) { moveBy(t, 2, -9000, 0); }, {1}},
        {"a card moves into a scan", false, [](Transaction& t) { moveBy(t, 7, -19900, -19224); }, {1}},
        {"the card that set the room goes", false, [](Transaction& t) { t.remove(id(2)); }, {1}},
        {"its unnamed group collapses over it", false,
         [](Transaction& t) { t.update(id(3), [](CanvasItem& item) { item.isCollapsed = true; }); }, {1}},
        {"its unnamed group opens again", true,
         [](Transaction& t) { t.update(id(3), [](CanvasItem& item) { item.isCollapsed = false; }); }, {1}},
        {"the card moves into the group", false,
         [](Transaction& t) { t.update(id(2), [](CanvasItem& item) { item.parentID = id(1); }); }, {1}},
        {"the group itself moves", false, [](Transaction& t) { moveBy(t, 1, 0, 500); }, {1}},
        {"a parent moves", false, [](Transaction& t) { moveBy(t, 5, 0, -20); }, {6}},
        {"a card far from all moves", false, [](Transaction& t) { moveBy(t, 7, 300, 0); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardDocument document(board(c.thirdCollapsed));
        IDSet regions{id(1), id(3), id(5), id(6)};
        TitleSpaceWatch watch;
        watch.startOver(1);
        std::map<UUID, TitleSpace> before;
        // Group 3 is neither measured nor recorded, though it takes part in the hiding, so the
        // checks below say nothing about its room.
        for (int n : {1, 5, 6}) {
            auto measurement = GroupTitleSpace::measureWithSources(&document, *document.find(id(n)), 1);
            watch.record(*document.find(id(n)), measurement, 1);
            before[id(n)] = measurement.space;
        }
        // Has to take in the board before the edit, so that follow() can tell afterwards which
        // groups were toggled.
        HidingRegions hiding;
        hiding.reset(document, regions);

        IDSet notified;
        document.setOnChange([&](const ChangeNotice& notice) { notified = IDSet(notice.ids.begin(), notice.ids.end()); });
        document.perform("Change", true, c.change);
        // Toggling group 3 is an edit to the group alone, while what matters to group 1 is card 2
        // appearing or vanishing above it. The members from follow() bring that card into the
        // changed set.
        IDSet changed = notified;
        for (const UUID& member : hiding.follow(document, notified)) changed.insert(member);
        const IDSet touched = watch.touchedBy(document, changedItems(document, changed));

        // Checks one direction only: the watch may name a group whose room turns out the same, but
        // must not miss one whose room differs.
        for (const auto& [group, space] : before) {
            const CanvasItem* item = document.find(group);
            if (item && GroupTitleSpace::measure(&document, *item, 1) != space) {
                EXPECT_TRUE(touched.count(group)) << "group " << group.text();
            }
        }
        for (int n : c.altered)
            EXPECT_NE(GroupTitleSpace::measure(&document, *document.find(id(n)), 1), before[id(n)]) << n;
        // Without this, a watch that names every group each time would pass the whole table.
        if (c.altered.empty()) {
            EXPECT_TRUE(touched.empty());
        }
    }
}

TEST(TitleSpaceWatchTest, AForgottenGroupIsNamedNoMoreAndMeasuringAtAnotherZoomAsksForAll) {
    BoardDocument document(board(false));
    TitleSpaceWatch watch;
    watch.startOver(1);
    const CanvasItem& group = *document.find(id(1));
    watch.record(group, GroupTitleSpace::measureWithSources(&document, group, 1), 1);
    EXPECT_TRUE(watch.isCurrentAt(1));
    EXPECT_FALSE(watch.isCurrentAt(0.5));
    // Card 2 is the only item passed in, and group 1 is named because its recorded measurement
    // depends on that card.
    EXPECT_EQ(watch.touchedBy(document, changedItems(document, IDSet{id(2)})), IDSet{id(1)});
    watch.forget(id(1));
    // Even the group's own id among the changed items does not bring it back once it is forgotten.
    EXPECT_TRUE(watch.touchedBy(document, changedItems(document, IDSet{id(1), id(2)})).empty());

    // The watch was started for 1, so a record made at 0.5 mixes two zooms and leaves it current
    // at neither.
    watch.record(group, GroupTitleSpace::measureWithSources(&document, group, 0.5), 0.5);
    EXPECT_FALSE(watch.isCurrentAt(1));
    EXPECT_FALSE(watch.isCurrentAt(0.5));
    // Counts the calls to record(), not the groups held: the forget() between the two does not
    // lower it.
    EXPECT_EQ(watch.recordedCount(), 2u);
}

// A big move of loose cards, three of them landing in the scans of an open,
// another open and a collapsed group: re-measuring only the groups the watch
// names leaves every group's room as measuring all of them again does.
TEST(TitleSpaceWatchTest, AfterABigMoveTheNamedGroupsMeasuredAgainMatchAFullMeasurement) {
    CanvasItem collapsed = numberedRegion(3, Rect(-3000, 0, 320, 360));
    collapsed.isCollapsed = true;
    std::vector<CanvasItem> items{numberedRegion(1, Rect(0, 1000, 400, 300)),
                                  numberedRegion(2, Rect(3000, 1000, 400, 300)), collapsed};
    // Cards 10–12 wait far off; 100 on lie in a field clear of every scan.
    for (int n : {10, 11, 12}) items.push_back(numberedFile(n, Rect(19000 + n * 300.0, 19000, 200, 214)));
    // 400 cards in 20 columns; n / 20 is a whole-number division that gives the row. Steps of 220
    // and 234 leave gaps of 20 around cards of 200 by 214.
    for (int n = 100; n < 500; ++n)
        items.push_back(numberedFile(n, Rect(20000 + (n % 20) * 220.0, 20000 + (n / 20) * 234.0, 200, 214)));
    BoardDocument document(items);
    TitleSpaceWatch watch;
    watch.startOver(1);
    std::map<UUID, TitleSpace> shown;
    // Measures one group, records it and keeps the result as the one on show. It serves the first
    // full round and the later partial one, so a group the watch fails to name keeps its old value
    // in `shown`.
    auto measure = [&](const UUID& group) {
        const CanvasItem& item = *document.find(group);
        GroupTitleSpace::Measurement measurement = GroupTitleSpace::measureWithSources(&document, item, 1);
        watch.record(item, measurement, 1);
        shown[group] = measurement.space;
    };
    for (int n : {1, 2, 3}) measure(id(n));
    const std::map<UUID, TitleSpace> before = shown;

    IDSet notified;
    document.setOnChange([&](const ChangeNotice& notice) { notified = IDSet(notice.ids.begin(), notice.ids.end()); });
    auto place = [](Point at) { return [at](CanvasItem& item) { item.frame.origin = at; }; };
    // Card 10 lands with its lower edge at 700 + 214 = 914, 86 points above group 1. The 400 field
    // cards shift by 30 and stay far from every group.
    document.perform("Move", true, [&](Transaction& t) {
        t.update(id(10), place({100, 700}));   // above group 1
        t.update(id(11), place({7000, 500}));  // right of group 2's title
        t.update(id(12), place({-3000, 600}));  // below the collapsed group 3
        for (int n = 100; n < 500; ++n) moveBy(t, n, 30, 0);
    });
    // 3 placed cards and 400 shifted ones. The rest of the test means little if the notice leaves
    // some out, hence ASSERT.
    ASSERT_EQ(notified.size(), 403u);
    for (const UUID& group : watch.touchedBy(document, changedItems(document, notified))) measure(group);

    for (const auto& [group, space] : shown) {
        const TitleSpace full = GroupTitleSpace::measure(&document, *document.find(group), 1);
        EXPECT_EQ(space, full) << group.text();
        // All three groups must end up with a different room, so a group left unmeasured could not
        // pass by chance.
        EXPECT_NE(full, before.at(group)) << "the case bites for " << group.text();
    }
}

TEST(HidingRegionsTest, NamesTheMembersACollapseOrOpeningHidOrShowed) {
    CanvasItem outer = numberedRegion(1, Rect(0, 0, 1000, 1000));
    CanvasItem inner = numberedRegion(2, Rect(10, 10, 500, 500));
    inner.parentID = outer.id;
    BoardDocument document({outer, inner, numberedFile(3, Rect(20, 60, 200, 214), inner.id),
                            numberedFile(4, Rect(600, 60, 200, 214), outer.id)});
    HidingRegions hiding;
    // Both groups are open at this point; each follow() below is judged against the state the
    // calls before it left.
    hiding.reset(document, {outer.id, inner.id});
    auto collapse = [&](const UUID& region, bool collapsed) {
        document.perform("Toggle", true, [&](Transaction& t) {
            t.update(region, [&](CanvasItem& item) { item.isCollapsed = collapsed; });
        });
    };
    // The order in which follow() names several members is not part of what is tested.
    auto sorted = [](std::vector<UUID> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };

    collapse(inner.id, true);
    EXPECT_EQ(hiding.follow(document, {inner.id}), std::vector<UUID>{id(3)});
    collapse(outer.id, true);
    // Card 3 is named again although the inner group had already hidden it.
    EXPECT_EQ(sorted(hiding.follow(document, {outer.id})), (std::vector<UUID>{id(2), id(3), id(4)}));
    collapse(inner.id, false);  // still hidden inside the collapsed outer group
    EXPECT_TRUE(hiding.follow(document, {inner.id}).empty());
    collapse(outer.id, false);
    EXPECT_EQ(sorted(hiding.follow(document, {outer.id})), (std::vector<UUID>{id(2), id(3), id(4)}));
    document.perform("Move", true, [&](Transaction& t) { moveBy(t, 1, 10, 0); });
    // Group 1 is passed as changed but was only moved, so no member was hidden or shown.
    EXPECT_TRUE(hiding.follow(document, {outer.id}).empty());
}

}  // namespace
}  // namespace tesselwick
