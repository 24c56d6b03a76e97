#include <gtest/gtest.h>

#include "BoardFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// Region G at (0, 0, 400, 300) grows to a bottom of 500.
class PushDownTest : public ::testing::Test {
protected:
    static constexpr double kNewBottom = 500;

    void build(std::vector<CanvasItem> others) {
        grown = regionItem(Rect(0, 0, 400, 300));
        others.push_back(grown);
        document = std::make_unique<BoardDocument>(others);
    }

    Edit push(const IDSet& preserving = {}, std::optional<UUID> parent = std::nullopt,
              const BoardDocument::EditBody& before = {}) {
        return document->perform("Grow", [&](Transaction& t) {
            if (before) before(t);
            document->pushDown(grown.frame, kNewBottom, parent, grown.id, preserving, t);
        });
    }

    double top(const CanvasItem& item) const { return document->find(item.id)->frame.minY(); }

    CanvasItem grown;
    std::unique_ptr<BoardDocument> document;
};

}  // namespace

TEST_F(PushDownTest, ReachAndClearance) {
    struct Case {
        double x, y, expectedY;
    };
    const Case cases[] = {
        {0, 300, 620},     // just under the old bottom: now covered, pushed 120 below the new one
        {100, 100, 620},   // inside the region, below its top
        {0, 559, 620},     // less than 60 below the new bottom
        {0, 560, 560},     // exactly 60 below: only touches the widened rectangle
        {0, 600, 600},     // gaps between 60 and 120 are not widened
        {100, -50, -50},   // reaches above the old top: never pushed
        {400, 350, 350},   // touches the old right edge only
        {-199, 400, 620},  // overlaps the old width by one point
    };
    for (const Case& test : cases) {
        CanvasItem sibling = card(test.x, test.y);
        build({sibling});
        Edit edit = push();
        EXPECT_EQ(top(sibling), test.expectedY) << test.x << ", " << test.y;
        EXPECT_EQ(document->find(sibling.id)->frame.size, sibling.frame.size);
        EXPECT_EQ(document->find(grown.id)->frame, grown.frame);  // the grown region itself is never moved
    }
}

TEST_F(PushDownTest, SiblingsCaughtTogetherLandTogetherAndCascade) {
    CanvasItem left = card(0, 400), right = card(200, 450);
    CanvasItem underLeft = card(0, 700);  // reached only once `left` has moved
    CanvasItem farBelow = card(0, 1200);
    build({left, right, underLeft, farBelow});
    push();
    EXPECT_EQ(top(left), 620);
    EXPECT_EQ(top(right), 620);
    EXPECT_EQ(top(underLeft), 620 + 214 + 120);
    // farBelow's 1200 is less than 60 below underLeft's new bottom (1168).
    EXPECT_EQ(top(farBelow), 1168 + 120);
}

TEST_F(PushDownTest, AnItemMovesAtMostOnce) {
    CanvasItem first = card(0, 400);
    CanvasItem second = card(100, 580);  // out of the first rectangle's reach; reached through `first`
    CanvasItem both = card(0, 520);      // reached by the first rectangle and again by `first`
    build({first, second, both});
    push();
    EXPECT_EQ(top(first), 620);
    EXPECT_EQ(top(both), 620);
    EXPECT_EQ(top(second), 834 + 120);
}

TEST_F(PushDownTest, PreservedItemsNeitherMoveNorPush) {
    CanvasItem preserved = card(0, 400);
    CanvasItem shielded = card(0, 700);  // only the preserved card would have reached it
    build({preserved, shielded});
    Edit edit = push({preserved.id});
    EXPECT_TRUE(edit.isEmpty());
    EXPECT_EQ(top(preserved), 400);
    EXPECT_EQ(top(shielded), 700);
}

TEST_F(PushDownTest, OnlySiblingsMoveAndTheyCarryTheirContents) {
    CanvasItem inGrown = card(10, 400);  // the grown region's own child
    CanvasItem sibling = regionItem(Rect(0, 400, 400, 300));
    CanvasItem inSibling = card(10, 450, sibling.id);
    CanvasItem connector = connectorItem(sibling.id, inGrown.id);
    connector.frame = Rect(0, 400, 100, 100);
    build({sibling, inSibling, connector});
    inGrown.parentID = grown.id;
    document->perform("Add", [&](Transaction& t) { t.set(inGrown); });
    push();
    EXPECT_EQ(top(sibling), 620);
    EXPECT_EQ(top(inSibling), 670);
    EXPECT_EQ(top(inGrown), 400);
    EXPECT_EQ(top(connector), 400);
}

TEST_F(PushDownTest, PushesOnlyWithinTheGivenParent) {
    CanvasItem group = regionItem(Rect(-1000, -1000, 5000, 5000));
    CanvasItem inGroup = card(0, 400, group.id);
    CanvasItem topLevel = card(0, 400);
    build({group, inGroup, topLevel});
    push({}, group.id);
    EXPECT_EQ(top(inGroup), 620);
    EXPECT_EQ(top(topLevel), 400);
    EXPECT_EQ(top(group), -1000);
}

// Candidates come from the committed table; their parent and frame from the transaction.
TEST_F(PushDownTest, ReadsCommittedTableForCandidatesAndTransactionForItems) {
    CanvasItem other = regionItem(Rect(3000, 0, 1000, 1000));
    CanvasItem joining = card(3100, 100, other.id);  // moved under G in the transaction
    CanvasItem leaving = card(0, 400);                // reparented away in the transaction
    CanvasItem deleted = card(100, 400);
    CanvasItem fresh = card(200, 400);  // exists only in the transaction
    build({other, joining, leaving, deleted});
    push({}, std::nullopt, [&](Transaction& t) {
        t.update(joining.id, [](CanvasItem& item) {
            item.parentID.reset();
            item.frame.origin = {0, 450};
        });
        t.update(leaving.id, [&](CanvasItem& item) { item.parentID = other.id; });
        t.remove(deleted.id);
        t.set(fresh);
    });
    EXPECT_EQ(top(joining), 620);
    EXPECT_EQ(top(leaving), 400);
    EXPECT_FALSE(document->find(deleted.id));
    EXPECT_EQ(top(fresh), 400);
    document->undo();
    EXPECT_EQ(top(joining), 100);
    EXPECT_FALSE(document->find(fresh.id));
}

TEST_F(PushDownTest, CascadeStopsAfterTwoHundredRectangles) {
    // Sibling k+1 is reached only by sibling k once k has moved.
    std::vector<CanvasItem> chain{card(0, 510)};
    for (int k = 1; k <= 201; ++k) chain.push_back(card(0, 864 + (k - 1) * 334));
    build(chain);
    push();
    for (int k = 0; k < 200; ++k) EXPECT_EQ(top(chain[k]), 620 + k * 334) << k;
    EXPECT_EQ(top(chain[200]), chain[200].frame.minY());
    EXPECT_EQ(top(chain[201]), chain[201].frame.minY());
}
