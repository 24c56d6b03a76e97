/*
 * Tests when a board controller writes to its store, what it writes and in which order. Most tests
 * edit two seeded file cards, then move a simulated clock or flush by hand, and compare the
 * recorded writes with a list. An edit starts a delayed save, a flush saves at once, and a preview
 * holds both back until something keeps it, while a rename or new sorting rules reach the record
 * without waiting. The failure tests damage the database through SQL and check the log, the notice
 * and what a later flush still writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "ControllerFixture.h"
#include "Model/BoardControllerTexts.h"

namespace tesselwick {
namespace {

using testing::ControllerFixture;

// Cards 1 and 2 start at x = 0 and x = 300; the stored positions expected below are counted from
// there.
class BoardSavingTest : public ::testing::Test, protected ControllerFixture {
protected:
    std::shared_ptr<BoardController> controller;

    void SetUp() override {
        seed({file(1, {{0, 0}, {200, 214}}), file(2, {{300, 0}, {200, 214}})});
        controller = openBoard();
    }
    // Makes one undoable edit, which also starts the save delay anew.
    void move(int n, double dx = 10) {
        controller->perform("Move", [&](Transaction& t) {
            t.update(id(n), [&](CanvasItem& item) { item.frame.origin.x += dx; });
        });
    }
    double storedX(int n) {
        for (const CanvasItem& item : storedItems()) {
            if (item.id == id(n)) return item.frame.origin.x;
        }
        // NaN equals nothing, itself included, so a card missing from the store fails any
        // EXPECT_EQ on its position.
        return std::numeric_limits<double>::quiet_NaN();
    }
};

// Each change restarts the delay. Counted from the first change, a write would have come at 0.6 s,
// in the middle of the loop. The loop's last step already adds 0.1 s, so 0.49 s more makes 0.59 s
// and the final 0.01 s reaches the limit. Ten moves of 10 give x = 100.
TEST_F(BoardSavingTest, TenChangesATenthApartWriteOnce0_6SecondsAfterTheLast) {
    for (int i = 0; i < 10; ++i) {
        move(1);
        loop->advance(0.1);
    }
    loop->advance(0.49);  // 0.59 s after the last change
    EXPECT_TRUE(writes().empty());
    loop->advance(0.01);
    EXPECT_EQ(writes(), (std::vector<std::string>{"board", "item 1"}));
    EXPECT_EQ(storedX(1), 100);
}

TEST_F(BoardSavingTest, AFlushWithinTheDelayWritesOnceAndCancelsThePendingSave) {
    move(1);
    loop->advance(0.3);
    controller->flushSave();
    // Far past the delay: a save still pending after the flush would show up as a second "board".
    loop->advance(5);
    EXPECT_EQ(writes(), (std::vector<std::string>{"board", "item 1"}));
}

// The record is written without asking whether it changed; items are written only when they did.
TEST_F(BoardSavingTest, EveryFlushWritesTheRecordEvenWithNothingChanged) {
    controller->flushSave();
    controller->flushSave();
    EXPECT_EQ(writes(), (std::vector<std::string>{"board", "board"}));
}

TEST_F(BoardSavingTest, APreviewHoldsFlushesButNotTheRecordWritesAndKeepingItSavesEverything) {
    // The layout is applied straight to the document, then shown as a preview.
    auto moveInDocument = [&](int n) {
        controller->perform("Layout by Type", [&](Transaction& t) {
            t.update(id(n), [](CanvasItem& item) { item.frame.origin.y += 500; });
        });
    };
    // The edit comes before enterPreview on purpose: made afterwards, it would end the preview, as
    // move(2) does below.
    moveInDocument(1);
    controller->enterPreview("Arranged 2 files by type into 1 groups.");
    // Longer than the save delay, so both the delayed save and the flush after it are shown to be
    // held.
    loop->advance(1);
    controller->flushSave();
    EXPECT_TRUE(writes().empty());
    controller->rename("Holiday");
    EXPECT_TRUE(controller->saveAISortRules(AISortingSettings{true, {}}));
    // One "board" for the rename and one for the rules. The moved card stays unwritten, so the
    // preview still holds the items.
    EXPECT_EQ(writes(), (std::vector<std::string>{"board", "board"}));
    clearWrites();

    move(2);  // any edit keeps the preview
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
    EXPECT_FALSE(controller->savesSuspended());
    loop->advance(BoardController::kSaveDelay);
    // Item 1 was changed before the preview and item 2 after it; the change held back is not lost
    // but goes out with the next save.
    EXPECT_EQ(writes(), (std::vector<std::string>{"board", "item 1", "item 2"}));
}

// A camera change is the record's alone: it goes out with the next debounced
// save, and no item is written for it.
TEST_F(BoardSavingTest, TheCameraReachesTheRecordAndTheDatabaseWithTheNextSave) {
    Camera camera;
    camera.origin = Point{-120, 40};
    camera.zoom = 2.5;
    controller->setCamera(camera);
    EXPECT_EQ(controller->record.get().camera, camera);
    loop->advance(BoardController::kSaveDelay - 0.01);
    EXPECT_TRUE(writes().empty());
    loop->advance(0.01);
    EXPECT_EQ(writes(), (std::vector<std::string>{"board"}));
    EXPECT_EQ(store->boards().at(0).camera, camera);
}

// One row of the automatic checkpoint table: how long after opening the flush comes, and what
// state the board is in by then.
struct CheckpointTimingCase {
    const char* name;
    double secondsLater;
    bool emptyBoard;
    // Takes a checkpoint by hand at time 0, so the arrangement at the flush equals the newest one
    // stored.
    bool sameAsNewest;
    std::vector<std::string> writes;
};

class AutomaticCheckpoint : public BoardSavingTest, public ::testing::WithParamInterface<CheckpointTimingCase> {};

// The limit is more than 600 seconds since the last checkpoint. Past it the clock restarts even if
// no snapshot is stored, as for an empty board or an unchanged arrangement; before it
// lastCheckpoint stays 0.
TEST_P(AutomaticCheckpoint, IsTakenByAFlushOnlyAfterTenMinutes) {
    const CheckpointTimingCase& c = GetParam();
    if (c.sameAsNewest) {
        controller->checkpoint("Earlier", "You");
        clearWrites();
    }
    if (c.emptyBoard) {
        controller->perform("Delete", [&](Transaction& t) { controller->document().deleteItems({id(1), id(2)}, t); });
    }
    // In the empty board row the delayed save fires during this step and writes the record and the
    // two deletes. The flush then adds a second "board", which is why that row expects four
    // writes.
    loop->advance(c.secondsLater);
    controller->flushSave();
    EXPECT_EQ(writes(), c.writes);
    double expectedCheckpoint = c.secondsLater > 600 ? loop->now() : 0.0;
    EXPECT_EQ(controller->lastCheckpoint(), expectedCheckpoint);
}

// Where a snapshot is due it comes before the record, so the history is stored ahead of the save
// itself.
INSTANTIATE_TEST_SUITE_P(
    Timings, AutomaticCheckpoint,
    ::testing::Values(
        CheckpointTimingCase{"After601Seconds", 601, false, false, {"snapshot Your arrangement", "board"}},
        CheckpointTimingCase{"After599Seconds", 599, false, false, {"board"}},
        CheckpointTimingCase{"After601SecondsOnAnEmptyBoard", 601, true, false,
                             {"board", "delete 1", "delete 2", "board"}},
        CheckpointTimingCase{"After601SecondsWithTheNewestArrangement", 601, false, true, {"board"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The move is still unsaved when the flush takes the checkpoint. The snapshot must match the
// document in memory, not the older rows in the database.
TEST_F(BoardSavingTest, TheAutomaticCheckpointHoldsTheChangesAboutToBeSaved) {
    loop->advance(601);
    move(1, 55);
    controller->flushSave();
    std::vector<BoardSnapshot> snapshots = store->snapshots(record.id);
    ASSERT_EQ(snapshots.size(), 1u);
    std::optional<std::vector<CanvasItem>> stored = store->arrangement(snapshots[0].id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, controller->document().arrangement());
    EXPECT_EQ(snapshots[0].created, Date{kStart.secondsSinceReferenceDate + 601});
}

// The deletes are flushed and cleared first, so an empty write list speaks for the checkpoint
// alone. historyRevision stays 0 because no snapshot was added, yet the clock moves to 300.
TEST_F(BoardSavingTest, ACheckpointOfAnEmptyBoardStoresNothingButRestartsTheClock) {
    controller->perform("Delete", [&](Transaction& t) { controller->document().deleteItems({id(1), id(2)}, t); });
    controller->flushSave();
    clearWrites();
    loop->advance(300);
    controller->checkpoint("Your arrangement", "You");
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(controller->historyRevision.get(), 0);
    EXPECT_EQ(controller->lastCheckpoint(), 300);
}

// What counts is the arrangement: another title and another author do not make a second snapshot,
// and historyRevision rises once.
TEST_F(BoardSavingTest, TwoCheckpointsOfOneArrangementStoreOneSnapshot) {
    controller->checkpoint("First", "You");
    controller->checkpoint("Second", "Claude");
    EXPECT_EQ(writes(), (std::vector<std::string>{"snapshot First"}));
    EXPECT_EQ(controller->historyRevision.get(), 1);
}

// Card 7 never reached the store. The flush must neither insert it nor report an error for
// deleting a row that is not there.
TEST_F(BoardSavingTest, ACardMadeAndDeletedBeforeTheFlushIsADeleteOfNothing) {
    controller->perform("Add Note", [](Transaction& t) { t.set(note(7, {{0, 600}, {200, 180}})); });
    controller->perform("Delete", [&](Transaction& t) { controller->document().deleteItems({id(7)}, t); });
    controller->flushSave();
    EXPECT_EQ(writes(), (std::vector<std::string>{"board"}));
    EXPECT_TRUE(log->lines.empty());
    EXPECT_EQ(storedItems().size(), 2u);
}

// One rename: the text typed in and the name expected in the store.
struct RenameCase {
    const char* name;
    const char* input;
    const char* stored;  // nullptr: nothing happens
};

class Rename : public BoardSavingTest, public ::testing::WithParamInterface<RenameCase> {};

// No time passes and no flush is made, so the write must come from rename() itself. A name that is
// blank after trimming leaves the old one and writes nothing.
TEST_P(Rename, TrimsBlanksAndStoresAtOnce) {
    const RenameCase& c = GetParam();
    controller->rename(c.input);
    if (!c.stored) {
        EXPECT_EQ(controller->record.get().name, "Board");
        EXPECT_TRUE(writes().empty());
        return;
    }
    EXPECT_EQ(controller->record.get().name, c.stored);
    EXPECT_EQ(writes(), (std::vector<std::string>{"board"}));
    EXPECT_EQ(store->boards().at(0).name, c.stored);
}

// Trimming covers Unicode blanks such as the no-break space, the line separator and the
// ideographic space, not just ASCII ones. Spaces inside a name stay, as in "Trip to Oslo".
INSTANTIATE_TEST_SUITE_P(Names, Rename,
                         ::testing::Values(RenameCase{"Plain", "Trip", "Trip"},
                                           RenameCase{"SpacesAndNewlines", "  Trip to Oslo \n", "Trip to Oslo"},
                                           RenameCase{"UnicodeBlanks", "\u00A0\tTrip\u2028\u3000", "Trip"},
                                           RenameCase{"OnlyBlanks", " \t\n\u00A0", nullptr},
                                           RenameCase{"Empty", "", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardSavingTest, SavingSortingRulesDuringAnOrganizeCancelsItFirst) {
    // Sets the running state by hand, with no work behind it; the test is about the state and the
    // cancel flag.
    controller->organizeState.set(OrganizeState::running(0.3, "Reading 2 files on this computer…"));
    AISortingSettings settings{true, {}};
    EXPECT_TRUE(controller->saveAISortRules(settings));
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
    EXPECT_TRUE(controller->cancelFlag()->isCancelled());
    EXPECT_EQ(controller->record.get().aiSorting, settings);
    EXPECT_EQ(store->boards().at(0).aiSorting, settings);
}

// --- Store failures (tables dropped behind the store's back) ---

TEST_F(BoardSavingTest, AFailedFlushLogsAndTheAppGoesOn) {
    // The record is written before the items, so "board" is still recorded and the error comes
    // from the first item. The second move shows that a failure does not stop later saves: the
    // delayed save runs, fails and logs again.
    sqlite3("DROP TABLE items");
    move(1);
    controller->flushSave();
    EXPECT_EQ(log->lines, (std::vector<std::string>{"board: Tesselwick: save failed: SQLite: no such table: items"}));
    EXPECT_EQ(writes(), (std::vector<std::string>{"board"}));
    move(2);
    loop->advance(BoardController::kSaveDelay);
    EXPECT_EQ(log->lines.size(), 2u);
}

// The trigger refuses updates of the record alone, so the items table would have accepted the
// move. No item is written after the record fails, and there is one log line for the whole flush.
TEST_F(BoardSavingTest, AFailedRecordWriteSkipsTheItems) {
    sqlite3("CREATE TRIGGER refuse BEFORE UPDATE ON boards BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    move(1);
    controller->flushSave();
    EXPECT_EQ(log->lines, (std::vector<std::string>{"board: Tesselwick: save failed: SQLite: disk full"}));
    EXPECT_TRUE(writes().empty());
}

// A card whose write failed stays marked as changed. Nothing is edited between the two flushes, so
// "item 1" in the second can only come from that mark.
TEST_F(BoardSavingTest, CardsAFailedFlushMissedAreWrittenByTheNextOne) {
    sqlite3("CREATE TRIGGER refuse BEFORE UPDATE ON items BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    move(1);
    controller->flushSave();
    ASSERT_EQ(log->lines.size(), 1u);
    sqlite3("DROP TRIGGER refuse");
    clearWrites();
    controller->flushSave();
    EXPECT_EQ(writes(), (std::vector<std::string>{"board", "item 1"}));
    EXPECT_EQ(storedX(1), 10);
}

// The checkpoint comes first in the flush, but its failure is logged on its own and the record and
// the item are still written. historyRevision stays 0, as no snapshot was stored.
TEST_F(BoardSavingTest, AFailedCheckpointLogsAndTheSaveGoesOn) {
    sqlite3("DROP TABLE snapshots");
    loop->advance(601);
    move(1);
    controller->flushSave();
    EXPECT_EQ(log->lines, (std::vector<std::string>{
                              "board: Tesselwick: couldn’t save the arrangement history: SQLite: no such table: snapshots"}));
    EXPECT_EQ(writes(), (std::vector<std::string>{"board", "item 1"}));
    EXPECT_EQ(controller->historyRevision.get(), 0);
}

// Unlike a failed flush, this answers a direct request: it returns false, puts the reason in the
// notice and logs nothing. The record in memory keeps the old rules, so it does not claim what the
// store lacks.
TEST_F(BoardSavingTest, SortingRulesThatCannotBeStoredAreReportedAndTheOldOnesStay) {
    sqlite3("DROP TABLE boards");
    EXPECT_FALSE(controller->saveAISortRules(AISortingSettings{true, {}}));
    EXPECT_EQ(controller->record.get().aiSorting, AISortingSettings{});
    EXPECT_EQ(controller->notice.get(), "Couldn’t save sorting rules: SQLite: no such table: boards");
    EXPECT_TRUE(log->lines.empty());
}

// The opposite choice to the sorting rules: the new name stays in memory although the write
// failed, without a log line, and the next flush stores it because a flush writes the record each
// time.
TEST_F(BoardSavingTest, AFailedRenameKeepsTheNameForTheNextFlush) {
    sqlite3("CREATE TRIGGER refuse BEFORE UPDATE ON boards BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    controller->rename("Trip");
    EXPECT_EQ(controller->record.get().name, "Trip");
    EXPECT_TRUE(log->lines.empty());
    sqlite3("DROP TRIGGER refuse");
    controller->flushSave();
    EXPECT_EQ(store->boards().at(0).name, "Trip");
}

// --- Closing, deleting and records that cannot be encoded ---

TEST_F(BoardSavingTest, ClosingDuringAPreviewKeepsItAndSavesEveryChange) {
    // Both cards move in one edit, so the lost part would be easy to spot if closing saved just
    // one of them.
    controller->perform("Layout by Type", [&](Transaction& t) {
        for (int n : {1, 2}) t.update(id(n), [](CanvasItem& item) { item.frame.origin.x += 10; });
    });
    controller->enterPreview("Arranged 2 files by type into 1 groups.");
    controller->close();
    // No time has passed since opening, so closing takes its snapshot without waiting for the ten
    // minutes.
    EXPECT_EQ(writes(), (std::vector<std::string>{"snapshot Your arrangement", "board", "item 1", "item 2"}));
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
    EXPECT_EQ(storedX(2), 310);
}

// The first move leaves a delayed save pending when the controller is detached. After that a
// rename, new rules, another edit, the delay running out and closing are each tried; one write
// among them could put the deleted row back. Nothing is logged either, so these count as skipped,
// not failed.
TEST_F(BoardSavingTest, ADetachedControllerNeverBringsADeletedBoardBack) {
    move(1);
    controller->detachFromStore();
    store->deleteBoard(record.id);
    clearWrites();
    controller->rename("Ghost");
    EXPECT_FALSE(controller->saveAISortRules(AISortingSettings{true, {}}));
    move(2);
    loop->advance(BoardController::kSaveDelay);
    controller->close();
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(store->boards().empty());
    EXPECT_TRUE(log->lines.empty());
}

// A NaN x, an infinite y and a NaN zoom in turn. The save must go through with the default camera
// in the record, since a refused record would also keep the items from being written. Three moves
// of 10 bring card 1 to x = 30.
TEST_F(BoardSavingTest, ARecordWithACameraThatIsNotFiniteIsStoredWithTheDefaultCamera) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (Camera camera : {Camera(Point{nan, 0}, 1), Camera(Point{0, -infinity}, 1), Camera(Point{5, 5}, 1)}) {
        // Marks the third camera, whose origin is finite, and spoils its zoom. The comparison is
        // false for the NaN origin of the first one.
        if (camera.origin.x == 5) camera.zoom = nan;
        controller->record.modify([&](BoardRecord& r) { r.camera = camera; });
        move(1);
        controller->flushSave();
    }
    EXPECT_TRUE(log->lines.empty());
    EXPECT_EQ(storedX(1), 30);
    EXPECT_EQ(store->boards().at(0).camera, Camera());
}

}  // namespace
}  // namespace tesselwick
