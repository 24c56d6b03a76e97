/*
 * Checks what restoring a stored snapshot does to a board, and what a snapshot that cannot be read
 * leaves alone. The set-up checkpoints an overlapping arrangement, moves card 2 out of its group
 * and lets time pass, so a restore has both a parent and a frame to bring back. The tests then
 * compare the document, the database writes, the canvas calls and the notice.
 */
#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "Model/BoardControllerTexts.h"

namespace tesselwick {
namespace {

using testing::ControllerFixture;

// A grid group whose two cards overlap in the stored arrangement, so that
// restoring it leaves work for the grid tidying. The group is as high as its
// two packed cards (72 + 214 + 20 + 214 + 32).
class BoardControllerRestore : public ::testing::Test, protected ControllerFixture {
protected:
    std::shared_ptr<BoardController> controller;

    void SetUp() override {
        seed({region(10, {{0, 0}, {264, 552}}), file(1, {{32, 72}, {200, 214}}, id(10)),
              file(2, {{32, 72}, {200, 214}}, id(10))});
        controller = openBoard();
        controller->checkpoint("Before Lay Out by Type", "You");
        // Card 2 leaves the group after the checkpoint, so the live board differs from the
        // snapshot. The move also stays in the undo stack, below the entry a restore adds.
        controller->perform("Move", [](Transaction& t) {
            t.update(id(2), [](CanvasItem& item) {
                item.parentID.reset();
                item.frame.origin = {900, 900};
            });
        });
        loop->advance(86400 + 3600);  // the next day, an hour later
        // Forgets the writes and canvas calls of the set-up, so the tests can compare exact lists
        // and look at the first call.
        clearWrites();
        canvas->calls.clear();
    }
    // Index 0 is the newest snapshot; at() throws if the store holds none for this board.
    BoardSnapshot newestSnapshot() { return store->snapshots(record.id).at(0); }
};

TEST_F(BoardControllerRestore, RestoresAsOneUndoableEditAfterANamedCheckpoint) {
    BoardSnapshot snapshot = newestSnapshot();
    std::vector<CanvasItem> before = controller->document().arrangement();
    ASSERT_TRUE(controller->restore(snapshot, "Claude"));

    // Only the checkpoint is written at once. The restored board waits for the save delay, which
    // the end of the test lets pass.
    EXPECT_EQ(writes(), (std::vector<std::string>{"snapshot Before restoring Mar 4, 2025 at 3:07\u202FPM"}));
    EXPECT_EQ(store->snapshots(record.id).at(0).author, "Claude");
    EXPECT_EQ(controller->notice.get(), "Restored the arrangement from yesterday. Undo with Ctrl+Z.");
    ASSERT_FALSE(canvas->calls.empty());
    EXPECT_EQ(canvas->calls.front(), "animateNextChange 0.6");

    const CanvasItem* card1 = controller->document().find(id(1));
    const CanvasItem* card2 = controller->document().find(id(2));
    ASSERT_TRUE(card1 && card2);
    EXPECT_EQ(card2->parentID, id(10));
    EXPECT_NE(card1->frame, card2->frame) << "the grid was tidied";
    EXPECT_EQ(controller->document().undoName(), std::string(BoardControllerTexts::restoreArrangement));

    controller->undo();
    EXPECT_EQ(controller->document().arrangement(), before);
    // The tidying shares the restore's entry: one undo brings back the old arrangement and leaves
    // no separate Tidy step on top.
    EXPECT_FALSE(controller->document().canUndo() && controller->document().undoName() == "Tidy");

    loop->advance(BoardController::kSaveDelay);
    EXPECT_EQ(writes().at(1), "board") << "the restore reaches the database through the debounced save";
}

TEST_F(BoardControllerRestore, KeepsAPendingPreviewFirst) {
    controller->enterPreview("Arranged 2 files by type into 1 groups.");
    ASSERT_TRUE(controller->restore(newestSnapshot(), "You"));
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
    EXPECT_FALSE(controller->savesSuspended());
}

TEST_F(BoardControllerRestore, AnUnreadableSnapshotChangesNothing) {
    struct Case {
        const char* name;
        // Called when its case runs, not when the table is built, so the damage done by the second
        // case cannot already be there during the first.
        std::function<BoardSnapshot()> snapshot;
    };
    const Case cases[] = {
        {"unknown id",
         [this] {
             BoardSnapshot snapshot = newestSnapshot();
             snapshot.id = UUID::random();
             return snapshot;
         }},
        {"damaged data",
         [this] {
             sqlite3("UPDATE snapshots SET data = x'7B7B'");
             return newestSnapshot();
         }},
    };
    for (const Case& c : cases) {
        std::vector<CanvasItem> before = controller->document().arrangement();
        double lastCheckpoint = controller->lastCheckpoint();
        EXPECT_FALSE(controller->restore(c.snapshot(), "You")) << c.name;
        EXPECT_EQ(controller->document().arrangement(), before) << c.name;
        EXPECT_EQ(controller->lastCheckpoint(), lastCheckpoint) << c.name;
        EXPECT_EQ(controller->notice.get(), std::nullopt) << c.name;
        EXPECT_TRUE(writes().empty()) << c.name;
        EXPECT_TRUE(canvas->calls.empty()) << c.name;
    }
}

}  // namespace
}  // namespace tesselwick
