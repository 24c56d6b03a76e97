/*
 * Checks removeSource, which takes a folder off the board: its cards go, along with connectors
 * that end at them, while regions made for the folder stay and lose their sourceID. The fixture
 * mixes cards of two folders in one region, so the tests can tell what belongs to the removed
 * folder from what merely lies beside it. The remaining tests look at history, because the removal
 * itself is not undoable and must also clear its cards out of earlier edits.
 */
#include <gtest/gtest.h>

#include "BoardFixtures.h"
#include "Canvas/EditNames.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// A folder's region holding two of its cards and a card of another folder; a
// loose card of the folder with a connector to the other folder's card.
class RemoveSourceTest : public ::testing::Test {
protected:
    // The items are built in order of dependence: the cards need the region's id as parent, and
    // the connector needs the ids of both its ends.
    void SetUp() override {
        region = regionItem(Rect(0, 0, 704, 306));
        region.sourceID = folder;
        region.isGenerated = true;
        inRegion1 = fromFolder(card(32, 72, region.id), folder);
        inRegion2 = fromFolder(card(252, 72, region.id), folder);
        foreign = fromFolder(card(472, 72, region.id), otherFolder);
        loose = fromFolder(card(1000, 0), folder);
        link = connectorItem(loose.id, foreign.id);
        document = std::make_unique<BoardDocument>(
            std::vector<CanvasItem>{region, inRegion1, inRegion2, foreign, loose, link});
    }

    // Works on a copy and returns it, so it can wrap a card as it is being made.
    static CanvasItem fromFolder(CanvasItem item, const UUID& source) {
        item.sourceID = source;
        return item;
    }

    UUID folder = UUID::random();
    UUID otherFolder = UUID::random();
    CanvasItem region, inRegion1, inRegion2, foreign, loose, link;
    std::unique_ptr<BoardDocument> document;
};

TEST_F(RemoveSourceTest, RemovesTheFoldersCardsAndTheirConnectorsAndKeepsItsRegions) {
    document->removeSource(folder);
    EXPECT_EQ(document->find(inRegion1.id), nullptr);
    EXPECT_EQ(document->find(inRegion2.id), nullptr);
    EXPECT_EQ(document->find(loose.id), nullptr);
    // The connector's other end, the foreign card, is still there; losing one end is enough to
    // remove it.
    EXPECT_EQ(document->find(link.id), nullptr);
    ASSERT_NE(document->find(foreign.id), nullptr);
    const CanvasItem* kept = document->find(region.id);
    ASSERT_NE(kept, nullptr);
    // The region is kept but no longer tied to the folder, so its sourceID is empty.
    EXPECT_FALSE(kept->sourceID.has_value());
    // Neither removed nor resized.
    EXPECT_EQ(kept->frame, region.frame);
    EXPECT_FALSE(document->canUndo());
}

TEST_F(RemoveSourceTest, ARegionLeftEmptyStays) {
    // With the foreign card gone first, the removal takes the region's last two cards.
    document->perform("Delete", [&](Transaction& t) { document->deleteItems({foreign.id}, t); });
    document->removeSource(folder);
    const CanvasItem* kept = document->find(region.id);
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->sourceID.has_value());
    // A parent without children has no entry in the index at all, rather than an entry with an
    // empty list.
    EXPECT_TRUE(document->childrenByParent().find(region.id) == document->childrenByParent().end());
}

TEST_F(RemoveSourceTest, AFolderWithoutCardsStillLeavesItsRegions) {
    // No card of the folder is left, so the region has to be found by its own sourceID and not by
    // way of its cards.
    document->perform("Delete", [&](Transaction& t) {
        document->deleteItems({inRegion1.id, inRegion2.id, loose.id}, t);
    });
    document->removeSource(folder);
    EXPECT_FALSE(document->find(region.id)->sourceID.has_value());
}

TEST_F(RemoveSourceTest, UndoingEarlierEditsBringsNoRemovedCardBack) {
    document->perform("Move", moveBy(loose.id, 50, 0));
    document->perform("Rename", [&](Transaction& t) {
        t.update(inRegion1.id, [](CanvasItem& item) { item.text = "Renamed"; });
    });
    // This edit mixes a card of the folder with a foreign one. It must survive the removal,
    // reduced to the foreign card's part.
    document->perform("Move", [&](Transaction& t) {
        moveBy(inRegion2.id, 0, 10)(t);
        moveBy(foreign.id, 0, 10)(t);
    });
    document->removeSource(folder);
    // Only the foreign card's move is left to undo; the other two edits named
    // nothing but the folder's cards and are gone.
    EXPECT_EQ(document->undoName(), "Move");
    document->undo();
    EXPECT_EQ(document->find(foreign.id)->frame.origin, foreign.frame.origin);
    // The one undo has emptied the stack, which shows that the edits for the loose card and the
    // renamed card were dropped and not just skipped.
    EXPECT_FALSE(document->canUndo());
    // Redo is tried too, since the mixed edit could otherwise bring a removed card back in that
    // direction.
    document->redo();
    for (const CanvasItem& removed : {inRegion1, inRegion2, loose}) EXPECT_EQ(document->find(removed.id), nullptr);
}

TEST_F(RemoveSourceTest, IsAppliedAsRemoveFolderWithoutTouchingTheRedoStack) {
    document->perform("Move", moveBy(foreign.id, 0, 10));
    // Leaves one entry on the redo stack, which an ordinary new edit would be expected to clear.
    document->undo();
    IDSet notified;
    // The set is replaced on each notice, so it ends up with the ids of the last one.
    document->setOnChange([&](const ChangeNotice& notice) { notified = IDSet(notice.ids.begin(), notice.ids.end()); });
    document->removeSource(folder);
    EXPECT_TRUE(notified.contains(loose.id));
    // The notice covers the region as well, which was changed and not removed.
    EXPECT_TRUE(notified.contains(region.id));
    EXPECT_EQ(document->redoName(), "Move");
    EXPECT_FALSE(document->canUndo());
    EXPECT_EQ(EditNames::removeFolder, "Remove Folder");
}

}  // namespace
