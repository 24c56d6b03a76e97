/*
 * Tests selecting, moving and deleting items on a board where regions hold other regions and
 * cards, and connectors join cards. Most tests run one edit on the fixture's document and compare
 * the result with the fixture's own items, which keep their state from before the edit. The rules
 * under test are that moving a region takes its contents along, while deleting one hands its
 * contents to the nearest ancestor that survives, and that connectors go when a card at either end
 * is deleted. Several tests also fix what is read from the committed items and what from the open
 * transaction.
 */
#include <gtest/gtest.h>

#include "BoardFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// A group P holding region R, which holds cards a and b; card c and a loose
// card d at the top level; connectors a→d and c→d.
class DeletingTest : public ::testing::Test {
protected:
    void SetUp() override {
        groupP = regionItem(Rect(0, 0, 2000, 1000));
        regionR = regionItem(Rect(100, 100, 800, 600), groupP.id);
        a = card(150, 150, regionR.id, 3);
        b = card(400, 150, regionR.id, 4);
        c = card(1200, 150, groupP.id);
        d = card(3000, 150);
        aToD = connectorItem(a.id, d.id);
        cToD = connectorItem(c.id, d.id);
        // The document gets copies, so later edits leave the fixture's members as they are and
        // they can serve as the expected values.
        document = std::make_unique<BoardDocument>(std::vector<CanvasItem>{groupP, regionR, a, b, c, d, aToD, cToD});
        original = document->items();
    }

    Edit run(const BoardDocument::EditBody& body) { return document->perform("Edit", body); }
    Edit deleting(const IDSet& ids) {
        return run([&](Transaction& t) { document->deleteItems(ids, t); });
    }
    // Looks the item up by id in its present state. The result is null once the item is deleted,
    // which the tests use as their check for deletion.
    const CanvasItem* item(const CanvasItem& of) const { return document->find(of.id); }

    CanvasItem groupP, regionR, a, b, c, d, aToD, cToD;
    std::unique_ptr<BoardDocument> document;
    ItemMap original;
};

// A chain of regions, each inside the one before.
std::vector<CanvasItem> nestedChain(int count) {
    std::vector<CanvasItem> chain;
    // The first region has no parent. Asking for chain.back() then would be undefined, as the
    // vector is still empty.
    for (int i = 0; i < count; ++i)
        chain.push_back(regionItem(Rect(0, 0, 100, 100), i ? std::optional(chain.back().id) : std::nullopt));
    return chain;
}

}  // namespace

TEST_F(DeletingTest, TopLevelDropsItemsWhoseAncestorIsSelected) {
    UUID stranger = UUID::random();
    EXPECT_EQ(document->topLevel({regionR.id, a.id}), IDSet({regionR.id}));
    EXPECT_EQ(document->topLevel({groupP.id, a.id, c.id}), IDSet({groupP.id}));
    EXPECT_EQ(document->topLevel({a.id}), IDSet({a.id}));
    EXPECT_EQ(document->topLevel({a.id, b.id, d.id}), IDSet({a.id, b.id, d.id}));
    // An id that names no item has no ancestors to find, so it stays in the result.
    EXPECT_EQ(document->topLevel({stranger, a.id}), IDSet({stranger, a.id}));
}

TEST(TopLevel, LooksAtSixtyFourAncestors) {
    // With 66 regions the last one has 65 ancestors, one more than the search looks at. The limit
    // also ends the search when parents form a loop.
    std::vector<CanvasItem> chain = nestedChain(66);
    BoardDocument document(chain);
    // chain[64] has chain[0] as its 64th ancestor, chain[65] as its 65th.
    EXPECT_EQ(document.topLevel({chain[0].id, chain[64].id}), IDSet({chain[0].id}));
    EXPECT_EQ(document.topLevel({chain[0].id, chain[65].id}), IDSet({chain[0].id, chain[65].id}));
}

TEST_F(DeletingTest, MovingSetTakesContentsAndSkipsConnectors) {
    // Card a is selected and also lies inside the selected region, but it appears once, and b
    // comes along without being selected.
    EXPECT_EQ(document->movingSet({regionR.id, a.id}), IDSet({regionR.id, a.id, b.id}));
    EXPECT_EQ(document->movingSet({groupP.id}), IDSet({groupP.id, regionR.id, a.id, b.id, c.id}));
    EXPECT_TRUE(document->movingSet({aToD.id, cToD.id}).empty());
    EXPECT_TRUE(run([&](Transaction& t) { document->move({aToD.id}, Size{50, 50}, t); }).isEmpty());
    // An edit without changes leaves no undo step behind.
    EXPECT_FALSE(document->canUndo());
}

TEST_F(DeletingTest, MovingARegionShiftsEverythingInsideAndUndoes) {
    // Card c is selected along with the group that holds it and must still move only once.
    Edit edit = run([&](Transaction& t) { document->move({groupP.id, c.id}, Size{10, -20}, t); });
    // The five changes are the group, the region and the three cards inside. Connectors are not
    // among them.
    EXPECT_EQ(edit.size(), 5u);
    for (const CanvasItem& moved : {groupP, regionR, a, b, c}) {
        EXPECT_EQ(item(moved)->frame, moved.frame.offsetBy(10, -20));
        EXPECT_EQ(item(moved)->z, moved.z);
        EXPECT_EQ(item(moved)->parentID, moved.parentID);
    }
    EXPECT_EQ(item(d)->frame, d.frame);
    EXPECT_EQ(item(aToD)->frame, aToD.frame);
    document->undo();
    EXPECT_EQ(document->items(), original);
}

TEST_F(DeletingTest, MoveShiftsTransactionStateButNotItemsNewInIt) {
    CanvasItem fresh = card(150, 400, regionR.id);
    run([&](Transaction& t) {
        t.set(fresh);
        // Contents are looked up among the committed items but frames are read from the
        // transaction. So a is staged at +5 here and goes to +10 with its region, while b moves by
        // 5.
        document->move({a.id}, Size{5, 0}, t);
        document->move({regionR.id}, Size{5, 0}, t);  // a moves on from its staged frame
    });
    EXPECT_EQ(item(a)->frame, a.frame.offsetBy(10, 0));
    EXPECT_EQ(item(b)->frame, b.frame.offsetBy(5, 0));
    EXPECT_EQ(item(fresh)->frame, fresh.frame);  // not a committed descendant
}

TEST_F(DeletingTest, DeletedRegionHandsItsCardsToItsParent) {
    deleting({regionR.id});
    EXPECT_FALSE(item(regionR));
    for (const CanvasItem& kept : {a, b}) {
        EXPECT_EQ(item(kept)->parentID, groupP.id);
        // Frames are in board coordinates, not relative to the parent, so a change of parent needs
        // no change of frame.
        EXPECT_EQ(item(kept)->frame, kept.frame);
        EXPECT_EQ(item(kept)->z, kept.z);
    }
    // Both ends of the connector still exist, so it stays although the region around one end is
    // gone.
    EXPECT_TRUE(item(aToD));
    EXPECT_EQ(document->childrenByParent().at(groupP.id), IDSet({a.id, b.id, c.id}));
}

TEST_F(DeletingTest, DeletedTopLevelRegionLeavesItsChildrenTopLevel) {
    deleting({groupP.id});
    EXPECT_FALSE(item(groupP));
    EXPECT_EQ(item(regionR)->parentID, std::nullopt);
    EXPECT_EQ(item(c)->parentID, std::nullopt);
    EXPECT_EQ(item(a)->parentID, regionR.id);  // grandchildren stay where they were
}

TEST_F(DeletingTest, DeletingRegionWithSomeCardsRemovesThoseCards) {
    // A selected card inside a selected region is deleted as well. Reducing the selection with
    // topLevel first would drop a from it and so keep the card.
    deleting({regionR.id, a.id});
    EXPECT_FALSE(item(a));
    EXPECT_FALSE(item(aToD));
    EXPECT_EQ(item(b)->parentID, groupP.id);
}

TEST_F(DeletingTest, DeletingACardRemovesOnlyItsConnectors) {
    // This connector also ends at d, but it is not in the document while d is deleted. It is
    // stored only later, after its start has been changed to e.
    CanvasItem fresh = connectorItem(d.id, c.id);
    deleting({d.id});
    EXPECT_FALSE(item(aToD));
    EXPECT_FALSE(item(cToD));
    run([&](Transaction& t) {
        CanvasItem e = card(0, 3000);
        t.set(e);
        fresh.fromID = e.id;
        t.set(fresh);
        document->deleteItems({e.id, UUID::random()}, t);  // e exists only here; its connector is not found
    });
    EXPECT_TRUE(item(fresh));
}

// Deleting a region together with its parent: the children join the nearest
// ancestor that survives, or the top level, never a deleted region.
TEST(DeletingNested, ChildrenJoinTheNearestSurvivingAncestor) {
    std::vector<CanvasItem> chain = nestedChain(4);  // chain[0] ⊃ chain[1] ⊃ chain[2] ⊃ chain[3]
    CanvasItem inner = card(10, 10, chain[3].id);
    CanvasItem middle = card(10, 10, chain[2].id);
    // The two cards go in after the regions, so indexes 0 to 3 in the cases below still mean the
    // regions.
    chain.push_back(inner);
    chain.push_back(middle);
    struct Case {
        std::vector<int> deleted;
        std::optional<int> innerParent, middleParent;  // index in chain; none means top level
    };
    // In the case that deletes 1 and 2, inner keeps its parent, region 3, which survives, while
    // middle loses region 2, skips the deleted region 1 and lands in region 0.
    const Case cases[] = {
        {{3}, 2, 2},
        {{2, 3}, 1, 1},
        {{1, 2, 3}, 0, 0},
        {{0, 1, 2, 3}, std::nullopt, std::nullopt},
        {{1, 3}, 2, 2},
        {{1, 2}, 3, 0},
        {{0, 2, 3}, 1, 1},
    };
    for (const Case& test : cases) {
        BoardDocument document(chain);
        IDSet ids;
        for (int index : test.deleted) ids.insert(chain[index].id);
        document.perform("Delete", [&](Transaction& t) { document.deleteItems(ids, t); });
        auto expected = [&](std::optional<int> index) {
            return index ? std::optional(chain[*index].id) : std::nullopt;
        };
        EXPECT_EQ(document.find(inner.id)->parentID, expected(test.innerParent)) << test.deleted.size();
        EXPECT_EQ(document.find(middle.id)->parentID, expected(test.middleParent)) << test.deleted.size();
        // Regions that were not deleted change parents as well: with 1 and 3 deleted, region 2 has
        // to move into 0. This loop finds any item left pointing at a deleted parent.
        for (const auto& [id, item] : document.items()) {
            if (!item.parentID) continue;
            EXPECT_TRUE(document.find(*item.parentID)) << "dangling parent";
        }
        document.undo();
        EXPECT_EQ(document.items(), BoardDocument(chain).items());
    }
}

TEST(DeletingNested, ParentCycleAmongDeletedRegionsEndsAtTopLevel) {
    CanvasItem first = regionItem(Rect(0, 0, 100, 100));
    CanvasItem second = regionItem(Rect(0, 0, 100, 100), first.id);
    // The ids exist only once both regions are made, so the loop is closed afterwards. Following
    // parents from one deleted region to the next would go round forever here without a stop.
    first.parentID = second.id;
    CanvasItem inside = card(0, 0, second.id);
    BoardDocument document({first, second, inside});
    document.perform("Delete", [&](Transaction& t) { document.deleteItems({first.id, second.id}, t); });
    EXPECT_EQ(document.find(inside.id)->parentID, std::nullopt);
}

TEST_F(DeletingTest, DeleteReadsTheRegionThroughTheTransaction) {
    CanvasItem other = regionItem(Rect(5000, 0, 500, 500));
    run([&](Transaction& t) { t.set(other); });
    run([&](Transaction& t) {
        // The region's new parent is only staged when the deletion runs, so the cards must go to
        // it and not to the committed parent, the group.
        t.update(regionR.id, [&](CanvasItem& region) { region.parentID = other.id; });
        document->deleteItems({regionR.id}, t);
    });
    EXPECT_EQ(item(a)->parentID, other.id);
    EXPECT_EQ(item(b)->parentID, other.id);
}

TEST_F(DeletingTest, DeleteIsOneUndoableEditAndUndoRestoresExactly) {
    auto childrenBefore = document->childrenByParent();
    // Deleting d also takes both connectors, and deleting the region changes the parents of a and
    // b. All of it must come back with one undo.
    Edit edit = document->perform("Delete", [&](Transaction& t) { document->deleteItems({regionR.id, d.id}, t); });
    EXPECT_EQ(edit.name, "Delete");
    EXPECT_EQ(document->undoName(), "Delete");
    document->undo();
    // Nothing is left to undo after a single step, so the deletion was recorded as one edit.
    EXPECT_FALSE(document->canUndo());
    EXPECT_EQ(document->items(), original);
    EXPECT_EQ(document->childrenByParent(), childrenBefore);
    document->redo();
    EXPECT_FALSE(item(regionR));
    EXPECT_FALSE(item(cToD));
}

TEST_F(DeletingTest, UnknownAndAlreadyDeletedIdsAreSkipped) {
    EXPECT_TRUE(deleting({UUID::random()}).isEmpty());
    run([&](Transaction& t) {
        document->deleteItems({regionR.id}, t);
        // The region is already gone from the transaction here, so the second call must not change
        // the parent the first one gave to its cards.
        document->deleteItems({regionR.id}, t);
    });
    EXPECT_EQ(item(a)->parentID, groupP.id);
}
