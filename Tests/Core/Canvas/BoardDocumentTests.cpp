/*
 * Checks how BoardDocument turns edits into board state, history and notices. An edit body stages
 * changes in a Transaction, which reads through to the committed items; makeEdit reduces them to
 * their net effect, and the document applies that to the items, the spatial index, the parent and
 * path lookups, the dirty ids and the change callback. Gestures apply live steps at once but
 * record a single step at the end. The tests follow the same state through perform, commit, apply,
 * undo, redo and forgetHistory, since these must all keep the lookups and history in agreement.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "BoardFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// Card a belongs to region, while b is loose although its frame also lies over region: membership
// comes from parentID, not from position. The callback turns each notice into a set, so tests can
// compare which ids were reported without caring about their order.
class BoardDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        region = regionItem(Rect(0, 0, 1000, 1000));
        other = regionItem(Rect(2000, 0, 1000, 1000));
        a = card(10, 10, region.id);
        b = card(300, 10);
        document = std::make_unique<BoardDocument>(std::vector<CanvasItem>{region, other, a, b});
        document->setOnChange([this](const ChangeNotice& notice) { notifications.emplace_back(notice.ids.begin(), notice.ids.end()); });
    }

    Rect frameOf(const CanvasItem& item) const { return document->find(item.id)->frame; }

    CanvasItem region, other, a, b;
    std::unique_ptr<BoardDocument> document;
    std::vector<IDSet> notifications;
};

// Counts by undoing, so it empties the undo stack and leaves the board at the oldest state the
// history can reach. Callers rely on that and check the items afterwards.
int undoDepth(BoardDocument& document) {
    int count = 0;
    while (document.canUndo()) {
        document.undo();
        ++count;
    }
    return count;
}

}  // namespace

// Items given to the constructor count as already saved: they fill the lookups but leave nothing
// dirty and nothing to undo. A region's text is a title, so it must not turn up in the path
// lookup.
TEST_F(BoardDocumentTest, InitEntersItemsQuietly) {
    EXPECT_EQ(document->items().size(), 4u);
    EXPECT_EQ(document->index().count(), 4u);
    EXPECT_EQ(document->childrenByParent().at(region.id), IDSet({a.id}));
    EXPECT_EQ(document->itemByPath().at(*a.path), a.id);
    EXPECT_EQ(document->itemByPath().count(*region.text), 0u);
    EXPECT_TRUE(document->dirty().empty());
    EXPECT_FALSE(document->canUndo());
    EXPECT_EQ(document->undoLimit(), 200u);
    EXPECT_EQ((*document)[a.id], a);
    EXPECT_FALSE((*document)[UUID::random()]);
}

// Follows one edit through perform, undo and redo. Each of the three sends a notice, while the
// dirty ids simply gather until takeDirty hands them over and clears them, so b appears there
// once.
TEST_F(BoardDocumentTest, PerformAppliesRecordsAndUndoes) {
    Edit edit = document->perform("Move", moveBy(b.id, 50, 0));
    ASSERT_EQ(edit.size(), 1u);
    EXPECT_EQ(edit.name, "Move");
    EXPECT_EQ(frameOf(b), Rect(350, 10, 200, 214));
    EXPECT_EQ(document->index().frame(b.id), Rect(350, 10, 200, 214));
    EXPECT_EQ(asSet(document->dirty()), IDSet({b.id}));
    EXPECT_EQ(notifications, std::vector<IDSet>{IDSet({b.id})});
    EXPECT_EQ(document->undoName(), "Move");
    EXPECT_FALSE(document->redoName());

    document->undo();
    EXPECT_EQ(frameOf(b), b.frame);
    EXPECT_EQ(document->redoName(), "Move");
    EXPECT_FALSE(document->canUndo());
    document->redo();
    EXPECT_EQ(frameOf(b), Rect(350, 10, 200, 214));
    EXPECT_EQ(notifications.size(), 3u);
    EXPECT_EQ(asSet(document->takeDirty()), IDSet({b.id}));
    EXPECT_TRUE(document->dirty().empty());
}

TEST_F(BoardDocumentTest, NoOpEditsTouchNothing) {
    // Leaves one step on the redo stack and no dirty ids or notices. Without that step, an empty
    // edit that wrongly cleared redo would go unnoticed.
    document->perform("Move", moveBy(b.id, 50, 0));
    document->undo();
    document->takeDirty();
    notifications.clear();

    const std::pair<const char*, BoardDocument::EditBody> bodies[] = {
        {"same value", [&](Transaction& t) { t.set(*document->find(b.id)); }},
        {"create and remove", [](Transaction& t) {
             CanvasItem fresh = card(0, 0);
             t.set(fresh);
             t.remove(fresh.id);
         }},
        {"remove missing", [](Transaction& t) { t.remove(UUID::random()); }},
        {"nothing", [](Transaction&) {}},
    };
    for (const auto& [label, body] : bodies) {
        SCOPED_TRACE(label);
        // The returned edit still carries its name, but an edit with no net effect must leave
        // history, dirty ids and the callback alone.
        Edit edit = document->perform("Nothing", body);
        EXPECT_EQ(edit.size(), 0u);
        EXPECT_EQ(edit.name, "Nothing");
        EXPECT_TRUE(document->canRedo());
        EXPECT_FALSE(document->canUndo());
        EXPECT_TRUE(document->dirty().empty());
        EXPECT_TRUE(notifications.empty());
    }
}

TEST_F(BoardDocumentTest, CommitLeavesTheSameDocumentAndHistoryAsPerform) {
    // Made once outside the bodies, because each body runs on both documents and has to stage the
    // same item, id included, for the results to be comparable.
    const CanvasItem added = card(700, 700, region.id);
    struct Case {
        const char* label;
        bool undoable;
        BoardDocument::EditBody body;
        bool changes;
    };
    const Case cases[] = {
        {"undoable move across regions", true, moveBy(a.id, 2000, 0), true},
        {"unrecorded move", false, moveBy(b.id, 50, 0), true},
        {"add and remove", true,
         [&](Transaction& t) {
             t.remove(b.id);
             t.set(added);
         },
         true},
        {"nothing", true, [](Transaction&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BoardDocument performed({region, other, a, b});
        BoardDocument committed({region, other, a, b});
        std::vector<IDSet> performedNotes, committedNotes;
        performed.setOnChange([&](const ChangeNotice& notice) { performedNotes.emplace_back(notice.ids.begin(), notice.ids.end()); });
        committed.setOnChange([&](const ChangeNotice& notice) { committedNotes.emplace_back(notice.ids.begin(), notice.ids.end()); });
        // An older edit, undone, and a limit of two: a recorded edit empties
        // redo and the stack stays trimmed.
        for (BoardDocument* document : {&performed, &committed}) {
            // After this setup First can be undone and Second redone. A recorded edit therefore
            // has to replace Second and fill the stack to its limit of two, while an unrecorded or
            // empty one must leave both steps in place.
            document->setUndoLimit(2);
            document->perform("First", moveBy(b.id, 5, 0));
            document->perform("Second", moveBy(b.id, 5, 0));
            document->undo();
            document->takeDirty();
        }
        performedNotes.clear();
        committedNotes.clear();

        Edit edit = performed.perform("Edit", c.undoable, c.body);
        // commit reports only whether anything changed, where perform returns the edit itself;
        // apart from that the two must be interchangeable.
        EXPECT_EQ(committed.commit("Edit", c.undoable, c.body), c.changes);
        EXPECT_EQ(!edit.isEmpty(), c.changes);

        EXPECT_EQ(committed.items(), performed.items());
        EXPECT_EQ(committed.index().count(), performed.index().count());
        EXPECT_EQ(committed.itemByPath(), performed.itemByPath());
        EXPECT_EQ(committed.childrenByParent(), performed.childrenByParent());
        EXPECT_EQ(committed.dirty(), performed.dirty());
        EXPECT_EQ(committedNotes, performedNotes);
        EXPECT_EQ(committed.undoName(), performed.undoName());
        EXPECT_EQ(committed.redoName(), performed.redoName());
        // Undoing everything on both documents and comparing the items again checks what the
        // recorded steps contain, not just their names and number.
        EXPECT_EQ(undoDepth(committed), undoDepth(performed));
        EXPECT_EQ(committed.items(), performed.items());
    }
}

TEST_F(BoardDocumentTest, PerformTrimsUndoToLimitButGesturesDoNot) {
    // With a limit of 200, the 201st perform drops the oldest step. Undoing all that remains
    // leaves b one unit to the right of where it began.
    for (int i = 1; i <= 201; ++i) document->perform("Move", moveBy(b.id, 1, 0));
    EXPECT_EQ(undoDepth(*document), 200);
    // The first move is gone from the history, so it stays.
    EXPECT_EQ(frameOf(b), b.frame.offsetBy(1, 0));

    // Ending a gesture adds its step without trimming, so the stack reaches 201 here. The perform
    // that follows makes it 202 and cuts it back to 200 in one go.
    for (int i = 1; i <= 201; ++i) {
        document->beginGesture();
        document->live(moveBy(a.id, 1, 0));
        EXPECT_EQ(document->endGesture("Drag").size(), 1u);
    }
    document->perform("Move", moveBy(b.id, 1, 0));  // the next perform trims
    EXPECT_EQ(undoDepth(*document), 200);

    for (int i = 1; i <= 201; ++i) {
        document->beginGesture();
        document->live(moveBy(a.id, 1, 0));
        document->endGesture("Drag");
    }
    EXPECT_EQ(undoDepth(*document), 201);
}

// apply changes the board without touching history, and record adds a step without touching the
// board, so the two are paired here to do by hand what perform does. Only perform trims: three
// recorded steps outlast a limit of two.
TEST_F(BoardDocumentTest, RecordAndRedoDoNotTrim) {
    document->setUndoLimit(2);
    for (int i = 0; i < 3; ++i) {
        CanvasItem before = *document->find(b.id);
        CanvasItem after = before;
        after.frame = before.frame.offsetBy(5, 0);
        // The before value must be the item as it stands now, read afresh in each round; otherwise
        // undoing the steps one by one would not lead back to the starting frame.
        Edit step{"Step", {{b.id, {before, after}}}};
        document->apply(step);
        document->record(step);
    }
    // An edit without changes is not recorded, so the newest step is still called Step and the
    // count below stays at three.
    document->record(Edit{"Empty", {}});
    EXPECT_EQ(document->undoName(), "Step");
    EXPECT_EQ(undoDepth(*document), 3);
    EXPECT_EQ(frameOf(b), b.frame);

    // With a limit of zero the step is trimmed as soon as it is recorded. The move itself stands;
    // it just cannot be undone.
    document->setUndoLimit(0);
    document->perform("Move", moveBy(b.id, 1, 0));
    EXPECT_FALSE(document->canUndo());
    EXPECT_EQ(frameOf(b), b.frame.offsetBy(1, 0));
}

// An edit outside the history leaves both stacks as they are, so a pending redo survives it. A
// recorded edit starts a new line of history and clears redo.
TEST_F(BoardDocumentTest, RedoSurvivesOnlyNonUndoableEdits) {
    document->perform("Move", moveBy(b.id, 10, 0));
    document->undo();
    document->perform("Sync", false, moveBy(a.id, 10, 0));
    EXPECT_TRUE(document->canRedo());
    EXPECT_FALSE(document->canUndo());
    document->perform("Move", moveBy(a.id, 10, 0));
    EXPECT_FALSE(document->canRedo());
}

// Both the old and the new parent are reported along with the item, since each has gained or lost
// a member. A parent whose last child leaves loses its entry in the lookup altogether, so code
// reading it must cope with a missing key.
TEST_F(BoardDocumentTest, MovingBetweenRegionsNotifiesBothRegions) {
    document->perform("Reparent", [&](Transaction& t) { t.update(a.id, [&](CanvasItem& item) { item.parentID = other.id; }); });
    EXPECT_EQ(notifications.back(), IDSet({a.id, region.id, other.id}));
    EXPECT_FALSE(document->childrenByParent().contains(region.id));
    EXPECT_EQ(document->childrenByParent().at(other.id), IDSet({a.id}));
}

// Unlike perform, apply sends a notice even for an empty edit, with no ids in it. A change whose
// before is empty adds the item, and the spatial index must find it straight away.
TEST_F(BoardDocumentTest, ApplyAlwaysCallsBackOnce) {
    document->apply(Edit{"", {}});
    EXPECT_EQ(notifications, std::vector<IDSet>{IDSet{}});
    CanvasItem fresh = card(5000, 5000);
    document->apply(Edit{"Add", {{fresh.id, {std::nullopt, fresh}}}});
    EXPECT_EQ(notifications.size(), 2u);
    EXPECT_EQ(document->index().query(Point{5001, 5001}), std::vector<UUID>({fresh.id}));
    EXPECT_FALSE(document->canUndo());
}

// Removing an item has to clear it from the parent lookup, the path lookup and the spatial index
// together, and undo has to put it back into the lookups. A leftover entry in one of them would
// point at an item that is gone.
TEST_F(BoardDocumentTest, RemovingAndAddingKeepsIndexesInStep) {
    CanvasItem connector = connectorItem(a.id, b.id);
    document->perform("Edit", [&](Transaction& t) {
        t.remove(a.id);
        t.set(connector);
    });
    EXPECT_FALSE(document->find(a.id));
    EXPECT_FALSE(document->childrenByParent().contains(region.id));
    EXPECT_FALSE(document->itemByPath().contains(*a.path));
    EXPECT_FALSE(document->index().frame(a.id));
    EXPECT_FALSE(document->index().frame(connector.id));  // connectors are never indexed
    document->undo();
    EXPECT_EQ(document->find(a.id)->frame, a.frame);
    EXPECT_EQ(document->itemByPath().at(*a.path), a.id);
    EXPECT_FALSE(document->find(connector.id));
}

// Random ids put one edit's removals, changes and additions between many
// stored items and many unsaved ids: each must land where a lone edit would.
TEST(BoardDocumentEdits, AnEditSpreadAmongManyItemsLandsEachChange) {
    BoardDocument document;
    std::vector<CanvasItem> stored, added;
    for (int i = 0; i < 300; ++i) stored.push_back(card(i * 10.0, 0));
    for (int i = 0; i < 300; ++i) added.push_back(card(i * 10.0, 500));
    document.perform("Add", [&](Transaction& t) {
        for (const CanvasItem& item : stored) t.set(item);
    });
    IDSet notified;
    // Set only after the first edit, and overwritten by each notice, so it holds just the ids of
    // the mixed edit.
    document.setOnChange([&](const ChangeNotice& notice) { notified = IDSet(notice.ids.begin(), notice.ids.end()); });

    document.perform("Mixed", [&](Transaction& t) {
        // Stored cards fall into three groups by index: remainder 0 is removed, remainder 1 moves
        // down to y 80 and remainder 2 is left alone.
        for (int i = 0; i < 300; i += 3) t.remove(stored[i].id);
        for (int i = 1; i < 300; i += 3) t.update(stored[i].id, [](CanvasItem& item) { item.frame.origin.y = 80; });
        for (const CanvasItem& item : added) t.set(item);
    });

    // Expected totals are 500 items left (200 stored and 300 added) and 500 ids reported (200
    // stored and 300 added). All 600 ids are dirty, because the stored cards were marked by the
    // first edit and takeDirty was never called.
    IDSet expectedIDs, changed, everyID;
    for (int i = 0; i < 300; ++i) {
        everyID.insert({stored[i].id, added[i].id});
        changed.insert(added[i].id);
        if (i % 3 != 2) changed.insert(stored[i].id);
        if (i % 3 != 0) expectedIDs.insert(stored[i].id);
        expectedIDs.insert(added[i].id);
    }
    IDSet itemIDs;
    for (const auto& [id, item] : document.items()) itemIDs.insert(id);
    EXPECT_EQ(itemIDs, expectedIDs);
    EXPECT_EQ(notified, changed);
    EXPECT_EQ(asSet(document.dirty()), everyID);
    EXPECT_EQ(document.index().count(), expectedIDs.size());
    EXPECT_EQ(document.itemByPath().size(), expectedIDs.size());
    for (int i = 0; i < 300; ++i) {
        const CanvasItem* item = document.find(stored[i].id);
        if (i % 3 == 0) {
            EXPECT_FALSE(item);
        } else {
            ASSERT_TRUE(item);
            EXPECT_EQ(item->frame.origin.y, i % 3 == 1 ? 80 : stored[i].frame.origin.y);
        }
        EXPECT_EQ(document.find(added[i].id)->frame, added[i].frame);
    }

    // Takes back only the mixed edit; the one that added the stored cards remains, so exactly
    // those cards must be there again with their first frames.
    document.undo();
    itemIDs.clear();
    for (const auto& [id, item] : document.items()) itemIDs.insert(id);
    IDSet storedIDs;
    for (const CanvasItem& item : stored) storedIDs.insert(item.id);
    EXPECT_EQ(itemIDs, storedIDs);
    for (const CanvasItem& item : stored) EXPECT_EQ(document.find(item.id)->frame, item.frame);
}

// Ending or cancelling with no gesture under way is allowed. endGesture still returns an edit with
// the given name, but nothing is recorded and no notice goes out.
TEST_F(BoardDocumentTest, EndGestureWithoutBeginDoesNothing) {
    Edit edit = document->endGesture("Drag");
    EXPECT_EQ(edit.name, "Drag");
    EXPECT_EQ(edit.size(), 0u);
    EXPECT_FALSE(document->canUndo());
    EXPECT_TRUE(notifications.empty());
    document->cancelGesture();
    EXPECT_TRUE(notifications.empty());
}

TEST_F(BoardDocumentTest, GestureRecordsNetEffectOnce) {
    document->beginGesture();
    EXPECT_TRUE(document->isInGesture());
    for (int i = 0; i < 5; ++i) document->live(moveBy(b.id, 10, 0));
    // An unrecorded perform during a gesture becomes part of it, so the gesture's edit covers a as
    // well and one undo restores both cards.
    document->perform("Tidy", false, moveBy(a.id, 0, 10));
    EXPECT_FALSE(document->canUndo());
    Edit edit = document->endGesture("Drag");
    EXPECT_FALSE(document->isInGesture());
    ASSERT_EQ(edit.size(), 2u);
    ASSERT_TRUE(edit.moveOf(b.id));
    EXPECT_EQ(edit.moveOf(b.id)->from, b.frame.origin);
    EXPECT_EQ(edit.moveOf(b.id)->to, b.frame.offsetBy(50, 0).origin);
    // Five live steps and the perform make six notices; the board already shows the final state
    // when the gesture ends.
    EXPECT_EQ(notifications.size(), 6u);  // endGesture itself applies nothing
    EXPECT_EQ(document->undoName(), "Drag");
    document->undo();
    EXPECT_EQ(frameOf(b), b.frame);
    EXPECT_EQ(frameOf(a), a.frame);
}

// What counts is the difference between the gesture's start and its end. Moving out by 100 and
// back by 100 leaves none, so no step is recorded and the earlier redo survives.
TEST_F(BoardDocumentTest, GestureOutAndBackRecordsNothing) {
    document->perform("Move", moveBy(b.id, 1, 0));
    document->undo();
    document->beginGesture();
    document->live(moveBy(b.id, 100, 0));
    document->live(moveBy(b.id, -100, 0));
    EXPECT_EQ(document->endGesture("Drag").size(), 0u);
    EXPECT_FALSE(document->canUndo());
    EXPECT_TRUE(document->canRedo());
}

// Cancelling puts every touched item back in a single notice. The ids still become dirty, since
// the items were changed and changed back, and the history keeps only the step from before the
// gesture.
TEST_F(BoardDocumentTest, CancelGestureRestoresTouchedItems) {
    CanvasItem c = card(900, 900);
    document->perform("Add", [&](Transaction& t) { t.set(c); });
    document->takeDirty();
    notifications.clear();

    document->beginGesture();
    for (const UUID& id : {a.id, b.id, c.id}) document->live(moveBy(id, 30, 30));
    document->cancelGesture();
    EXPECT_FALSE(document->isInGesture());
    EXPECT_EQ(frameOf(a), a.frame);
    EXPECT_EQ(frameOf(b), b.frame);
    EXPECT_EQ(frameOf(c), c.frame);
    EXPECT_EQ(asSet(document->takeDirty()), IDSet({a.id, b.id, c.id}));
    EXPECT_EQ(notifications.size(), 4u);  // three live steps, one restore
    EXPECT_EQ(document->undoName(), "Add");
    document->undo();
    EXPECT_FALSE(document->canUndo());
}

// Beginning again while a gesture is open takes the current items as the new start. The first 10
// units stay on the board but are not part of the recorded step, which therefore starts at x 310
// rather than 300.
TEST_F(BoardDocumentTest, GestureRestartsFromCurrentItems) {
    document->beginGesture();
    document->live(moveBy(b.id, 10, 0));
    document->beginGesture();
    document->live(moveBy(b.id, 10, 0));
    Edit edit = document->endGesture("Drag");
    ASSERT_TRUE(edit.moveOf(b.id));
    EXPECT_EQ(edit.moveOf(b.id)->from, b.frame.offsetBy(10, 0).origin);
}

TEST_F(BoardDocumentTest, ForgetHistoryStrikesIds) {
    document->perform("Move B", moveBy(b.id, 10, 0));
    document->perform("Move both", [&](Transaction& t) {
        moveBy(a.id, 10, 0)(t);
        moveBy(b.id, 10, 0)(t);
    });
    document->perform("Move A", moveBy(a.id, 10, 0));
    document->undo();  // "Move A" goes to redo
    // An empty set of ids changes nothing. Striking b empties Move B, which disappears, while Move
    // both keeps its change to a; the redo stack is searched as well, but Move A does not involve
    // b.
    document->forgetHistory({});
    document->forgetHistory({b.id});
    EXPECT_EQ(document->undoName(), "Move both");
    EXPECT_EQ(document->redoName(), "Move A");
    document->undo();
    EXPECT_EQ(frameOf(a), a.frame);
    EXPECT_EQ(frameOf(b), b.frame.offsetBy(20, 0));  // b's steps are no longer undone
    EXPECT_FALSE(document->canUndo());

    // Redo now holds Move A and what is left of Move both, each touching only a, so striking a
    // removes the two of them.
    document->forgetHistory({a.id});
    EXPECT_FALSE(document->canRedo());
}

TEST(Transaction, ReadsStagedStateOverSharedBase) {
    CanvasItem a = card(0, 0), b = card(300, 0);
    BoardDocument document({a, b});
    document.perform("Edit", [&](Transaction& t) {
        // The transaction refers to the document's own map instead of copying it, so staged values
        // must be kept apart and the board stays as it was until perform applies them.
        EXPECT_EQ(&t.base(), &document.items());
        t.update(a.id, [](CanvasItem& item) { item.text = "one"; });
        t.update(a.id, [](CanvasItem& item) { item.text = *item.text + " two"; });
        EXPECT_EQ(t[a.id]->text, "one two");
        EXPECT_FALSE(document.find(a.id)->text);  // base untouched

        t.remove(b.id);
        bool called = false;
        // The function is not called for an item that is staged as removed or was never on the
        // board, so an update can neither bring an item back nor create one.
        t.update(b.id, [&](CanvasItem&) { called = true; });
        t.update(UUID::random(), [&](CanvasItem&) { called = true; });
        EXPECT_FALSE(called);
        EXPECT_FALSE(t[b.id]);
        EXPECT_EQ(t.pending().size(), 2u);
    });
    EXPECT_EQ(document.find(a.id)->text, "one two");
    EXPECT_FALSE(document.find(b.id));
}

// Of the six staged ids only three survive into the edit: kept equals its original, the random id
// never existed, and addedThenRemoved ends as it began, absent. The card that changed only its
// origin goes into the list of moves instead of the whole-item changes.
TEST(Transaction, BothEditFormsKeepOnlyStagedEntriesThatAlterTheirItems) {
    CanvasItem kept = card(0, 0), moved = card(300, 0), removed = card(600, 0);
    const ItemMap base{{kept.id, kept}, {moved.id, moved}, {removed.id, removed}};
    CanvasItem added = card(900, 0), addedThenRemoved = card(1200, 0);
    Transaction transaction(base);
    transaction.set(kept);  // staged as it stands
    transaction.update(moved.id, [](CanvasItem& item) { item.frame.origin.x = 350; });
    transaction.remove(removed.id);
    transaction.remove(UUID::random());  // never on the board
    transaction.set(added);
    transaction.set(addedThenRemoved);
    transaction.remove(addedThenRemoved.id);

    std::map<UUID, Edit::Change> expected{{removed.id, {removed, std::nullopt}}, {added.id, {std::nullopt, added}}};
    const std::vector<Edit::Move> moves{{moved.id, moved.frame.origin, Point{350, 0}}};
    EXPECT_EQ(transaction.makeEdit("Copy"), (Edit{"Copy", expected, moves}));
    // The call on an rvalue may use up the transaction's contents, so it has to come last; the
    // plain call before it must leave them intact.
    EXPECT_EQ(std::move(transaction).makeEdit("Moved"), (Edit{"Moved", expected, moves}));
}

// An origin staged alone reads as the whole item moved, gives way to a whole
// item or a removal staged after it, and ends as a move only if it moved.
TEST(Transaction, AnOriginStagedAloneReadsAsTheItemMovedAndBecomesAMove) {
    // Each item takes a different way out of an origin-only stage: a is moved again, back returns
    // to its start, renamed gets a whole-item change on top, and removed is deleted.
    CanvasItem a = card(0, 0), back = card(300, 0), renamed = card(600, 0), removed = card(900, 0);
    const ItemMap base{{a.id, a}, {back.id, back}, {renamed.id, renamed}, {removed.id, removed}};
    Transaction transaction(base);
    for (const CanvasItem& item : {a, back, renamed, removed})
        transaction.setOrigin(*transaction.find(item.id), {item.frame.minX() + 5, 40});
    EXPECT_TRUE(transaction.stages(a.id));
    // The staged origin is held apart from the whole staged items, so stages reports it although
    // pending has no entry yet.
    EXPECT_TRUE(transaction.pending().empty()) << "no item copied";
    transaction.setOrigin(*transaction.find(back.id), back.frame.origin);
    // The update starts from the item as already moved, so the change holds both the new text and
    // the origin (605, 40).
    transaction.update(renamed.id, [](CanvasItem& item) { item.text = "Renamed"; });
    transaction.remove(removed.id);

    // Asking for the item yields it whole, with the staged origin in place. Setting the origin
    // once more must then reach that staged item, and the result still counts as a plain move from
    // (0, 0) to (6, 41).
    const CanvasItem* read = transaction.find(a.id);
    ASSERT_TRUE(read);
    CanvasItem movedA = a;
    movedA.frame.origin = {5, 40};
    EXPECT_EQ(*read, movedA);
    transaction.setOrigin(*read, {6, 41});  // read whole: the staged item moves on
    CanvasItem renamedAfter = renamed;
    renamedAfter.frame.origin = {605, 40};
    renamedAfter.text = "Renamed";
    // Each before value comes from the base, not from a stage in between; otherwise undo would
    // lead back to a position that was never on the board.
    const Edit expected{"Edit",
                        {{renamed.id, {renamed, renamedAfter}}, {removed.id, {removed, std::nullopt}}},
                        {{a.id, a.frame.origin, Point{6, 41}}}};
    EXPECT_EQ(transaction.makeEdit("Edit"), expected);
    EXPECT_EQ(std::move(transaction).makeEdit("Edit"), expected);
}

// Many moves come out in id order whether the ids are random or share their
// leading bytes, and staged in any order.
TEST(Transaction, ManyMovesComeInIdOrder) {
    const struct {
        const char* what;
        std::function<UUID(int)> id;
    } cases[] = {
        {"random ids", [](int) { return UUID::random(); }},
        {"ids sharing their leading bytes", [](int n) { return numberedID(n); }},
        {"both", [](int n) { return n % 2 ? UUID::random() : numberedID(n); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ItemMap base;
        for (int n = 0; n < 3000; ++n) {
            CanvasItem item = card(n, 0);
            // Since 7919 and 3000 share no factor, the product modulo 3000 hits each number from 0
            // to 2999 once, in scattered order: 0, 1919, 838 and so on. Ids thus stay distinct
            // without following the cards' positions.
            item.id = c.id((n * 7919) % 3000);
            base.emplace(item.id, item);
        }
        Transaction transaction(base);
        // Every card starts at y 0, so going to 50 is a real move for each one and none drops out
        // of the edit.
        for (const auto& [id, item] : base) transaction.setOrigin(item, {item.frame.minX(), 50});
        const Edit edit = transaction.makeEdit("Down");
        ASSERT_EQ(edit.moves.size(), base.size());
        EXPECT_TRUE(std::is_sorted(edit.moves.begin(), edit.moves.end(),
                                   [](const Edit::Move& a, const Edit::Move& b) { return a.id < b.id; }));
        // Walks the base in step with the moves to check that each id is there once. The size
        // check above keeps this iterator from running past the end.
        auto item = base.begin();
        for (const Edit::Move& move : edit.moves) EXPECT_EQ(move.id, (item++)->first);
    }
}

// The inverse swaps before and after for each change and keeps the name. Emptiness goes by effect,
// not by the number of entries: a change with equal sides, or with both sides absent, counts as
// nothing.
TEST(Edit, InverseAndEmptiness) {
    CanvasItem a = card(0, 0);
    CanvasItem moved = a;
    moved.frame = moved.frame.offsetBy(1, 1);
    Edit edit{"Move", {{a.id, {a, moved}}}};
    Edit inverse = edit.inverse();
    EXPECT_EQ(inverse.name, "Move");
    EXPECT_EQ(inverse.changes.at(a.id).before, moved);
    EXPECT_EQ(inverse.changes.at(a.id).after, a);
    EXPECT_FALSE(edit.isEmpty());
    EXPECT_TRUE((Edit{"", {}}).isEmpty());
    EXPECT_TRUE((Edit{"", {{a.id, {a, a}}, {UUID::random(), {}}}}).isEmpty());
}

// The notice tells the items that only moved from those that changed
// otherwise, however they lie among one another, and from a moved group that
// counts as changed for its members' sake; undo and redo tell the same.
TEST(BoardDocumentNotice, ItemsThatOnlyMovedAreToldApart) {
    // Files 10 to 15 belong to region 1, region 2 has no members and file 20 is loose. File 15 is
    // never edited, so it must not appear in a notice merely because its group moved.
    CanvasItem group = numberedRegion(1, Rect(0, 0, 2000, 1000));
    std::vector<CanvasItem> items{group, numberedRegion(2, Rect(3000, 0, 500, 500))};
    for (int n = 10; n < 16; ++n) items.push_back(numberedFile(n, Rect(n * 100.0, 100, 200, 214), group.id));
    items.push_back(numberedFile(20, Rect(5000, 0, 200, 214)));
    BoardDocument document(items);
    std::vector<ChangeNotice> heard;
    document.setOnChange([&](const ChangeNotice& notice) { heard.push_back(notice); });
    // Notices list ids in sorted order, and the expected lists are sorted the same way because
    // vectors are compared element by element.
    auto ids = [](const std::vector<int>& numbers) {
        std::vector<UUID> sorted;
        for (int n : numbers) sorted.push_back(numberedID(n));
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    };
    auto shift = [](CanvasItem& item) { item.frame = item.frame.offsetBy(30, 0); };

    document.perform("Mixed", [&](Transaction& t) {
        t.update(numberedID(1), shift);  // moves, yet a member changed
        t.update(numberedID(2), shift);
        t.update(numberedID(10), shift);
        t.update(numberedID(11), [](CanvasItem& item) { item.path = "/elsewhere/11.pdf"; });
        // Files 12 and 13 move and also change in another respect, so they belong among the
        // changed ids but not in movedOnly. File 11 does not move at all.
        t.update(numberedID(12), [&](CanvasItem& item) {
            shift(item);
            item.frame.size.width = 300;
        });
        t.update(numberedID(13), [&](CanvasItem& item) {
            shift(item);
            item.text = "Renamed";
        });
        t.update(numberedID(14), shift);
        t.update(numberedID(20), shift);
    });
    document.undo();
    document.redo();
    // One notice each from perform, undo and redo. Direction makes no difference, so all three
    // must carry the same two lists.
    ASSERT_EQ(heard.size(), 3u);
    for (const ChangeNotice& notice : heard) {
        EXPECT_EQ(notice.ids, ids({1, 2, 10, 11, 12, 13, 14, 20}));
        EXPECT_EQ(notice.movedOnly, ids({2, 10, 14, 20}));
    }
}
