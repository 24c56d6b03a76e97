/*
 * Opens boards from seeded databases and checks the state a controller starts with, then how later
 * changes, selections and closing reach the counters, the canvas and the store. Time passes only
 * when a test advances the fixture's loop, so a debounced save shows up as a pending timer until
 * then. Several tests compare exact write lists, which makes the order of writes part of what they
 * check. The last two tests cover plain value types: the text form of the canvas tools and the
 * equality of organize states.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ControllerFixture.h"
#include "Model/BoardControllerTexts.h"

namespace tesselwick {
namespace {

using testing::ControllerFixture;

// Shifts an item sideways as one undoable edit. The distance is added to the present position, so
// repeated calls add up.
void moveBy(BoardController& controller, const UUID& id, double dx) {
    controller.perform("Move", [&](Transaction& t) { t.update(id, [&](CanvasItem& item) { item.frame.origin.x += dx; }); });
}

class BoardControllerLoading : public ::testing::Test, protected ControllerFixture {};

// The removal is part of loading, not an edit: it is written during opening, leaves nothing dirty
// and adds no undo entry. A user who undoes right after opening therefore cannot bring the empty
// inbox back.
TEST_F(BoardControllerLoading, AnEmptyInboxIsRemovedFromTheDatabaseAtOnceAndCannotBeUndone) {
    seed({inbox(1, {{0, 0}, {300, 300}}), file(2, {{400, 0}, {200, 214}})});
    auto controller = openBoard();
    EXPECT_EQ(controller->document().find(id(1)), nullptr);
    EXPECT_EQ(openingWrites, (std::vector<std::string>{"delete 1", "board"}));
    EXPECT_FALSE(controller->document().canUndo());
    EXPECT_TRUE(controller->document().dirty().empty());
    EXPECT_EQ(loop->pendingTimers(), 1u) << "loading schedules no save, only the index rebuild";
    EXPECT_TRUE(canvas->calls.empty());
}

// One kind of child in an inbox. A child of any of the listed kinds keeps the inbox on the board,
// but only a file adds to the count, so a note or a label expects 0.
struct InboxChildCase {
    const char* name;
    std::function<CanvasItem(UUID)> child;
    std::int64_t inboxCount;
};

class InboxWithAChild : public BoardControllerLoading, public ::testing::WithParamInterface<InboxChildCase> {};

TEST_P(InboxWithAChild, StaysAndIsCounted) {
    seed({inbox(1, {{0, 0}, {300, 300}}), GetParam().child(id(1))});
    auto controller = openBoard();
    EXPECT_NE(controller->document().find(id(1)), nullptr);
    EXPECT_EQ(controller->inboxCount.get(), GetParam().inboxCount);
    EXPECT_TRUE(writes().empty());
}

INSTANTIATE_TEST_SUITE_P(Children, InboxWithAChild,
                         ::testing::Values(
                             InboxChildCase{"Note", [](UUID in) { return ControllerFixture::note(2, {{10, 50}, {200, 180}}, in); }, 0},
                             InboxChildCase{"Label", [](UUID in) { return ControllerFixture::label(2, {{10, 50}, {200, 40}}, in); }, 0},
                             InboxChildCase{"File", [](UUID in) { return ControllerFixture::file(2, {{10, 50}, {200, 214}}, in); }, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The board is stored with one item, which loading removes. The empty flag still says not empty,
// and only a change brings it up to date: adding the note leaves it false, and undoing the note,
// which leaves no items, turns it true.
TEST_F(BoardControllerLoading, ABoardOfOnlyAnEmptyInboxOpensNotEmptyUntilTheNextChange) {
    seed({inbox(1, {{0, 0}, {300, 300}})});
    auto controller = openBoard();
    EXPECT_TRUE(controller->document().items().empty());
    EXPECT_FALSE(controller->isEmpty.get());
    controller->perform("Add Note", [](Transaction& t) { t.set(note(5, {{0, 0}, {200, 180}})); });
    EXPECT_FALSE(controller->isEmpty.get());
    controller->undo();
    EXPECT_TRUE(controller->isEmpty.get());
}

TEST_F(BoardControllerLoading, UnreadableItemsOpenAnEmptyBoard) {
    seed({file(1, {{0, 0}, {200, 214}})});
    // The table goes after seeding and before opening, so the board record is there but reading
    // its items fails.
    sqlite3("DROP TABLE items");
    auto controller = openBoard();
    EXPECT_TRUE(controller->document().items().empty());
    EXPECT_TRUE(controller->isEmpty.get());
    EXPECT_TRUE(log->lines.empty()) << "loading reports nothing";
}

// The inbox count is 2, for files 2 and 3. File 1 lies in an ordinary region and file 4 is loose,
// so neither counts. Both groups are known from the start, yet the revision stays 0 because
// nothing has changed since opening.
TEST_F(BoardControllerLoading, LoadingCountsWithoutPublishingAGroupsChange) {
    seed({region(10, {{0, 0}, {500, 500}}), inbox(11, {{600, 0}, {300, 300}}),
          file(1, {{20, 60}, {200, 214}}, id(10)), file(2, {{620, 60}, {200, 214}}, id(11)),
          file(3, {{620, 300}, {200, 214}}, id(11)), file(4, {{2000, 0}, {200, 214}})});
    auto controller = openBoard();
    EXPECT_EQ(controller->groupsRevision.get(), 0);
    EXPECT_EQ(controller->knownGroups(), (IDSet{id(10), id(11)}));
    EXPECT_EQ(controller->inboxCount.get(), 2);
    EXPECT_FALSE(controller->isEmpty.get());
}

// A change with the revision and group set expected after it. The revision starts at 0 on opening,
// so the expected number is also how often the change raised it.
struct GroupsChangeCase {
    const char* name;
    std::function<void(BoardController&)> change;
    std::int64_t groupsRevision;
    IDSet knownGroups;
};

class GroupsRevision : public BoardControllerLoading, public ::testing::WithParamInterface<GroupsChangeCase> {
protected:
    // Only seeds the database. Each test opens its own controller, so its revision starts afresh.
    void SetUp() override {
        seed({region(10, {{0, 0}, {500, 500}}), file(1, {{20, 60}, {200, 214}}, id(10)),
              file(2, {{2000, 0}, {200, 214}})});
    }
};

// Moving a card inside a group counts as touching that group, though the group's own item stays
// the same. A loose card has no group to touch, so its move leaves the revision at 0.
TEST_P(GroupsRevision, RisesOnceForAChangeThatTouchesAGroup) {
    auto controller = openBoard();
    GetParam().change(*controller);
    EXPECT_EQ(controller->groupsRevision.get(), GetParam().groupsRevision);
    EXPECT_EQ(controller->knownGroups(), GetParam().knownGroups);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, GroupsRevision,
    ::testing::Values(
        GroupsChangeCase{"CardMovedInsideAGroup", [](BoardController& c) { moveBy(c, ControllerFixture::id(1), 5); }, 1, {ControllerFixture::id(10)}},
        GroupsChangeCase{"LooseCardMoved", [](BoardController& c) { moveBy(c, ControllerFixture::id(2), 5); }, 0, {ControllerFixture::id(10)}},
        GroupsChangeCase{"GroupRetitled",
                         [](BoardController& c) {
                             c.perform("Rename Group", [](Transaction& t) {
                                 t.update(ControllerFixture::id(10), [](CanvasItem& item) { item.text = "Trip"; });
                             });
                         },
                         1, {ControllerFixture::id(10)}},
        GroupsChangeCase{"GroupAdded",
                         [](BoardController& c) {
                             c.perform("Group", [](Transaction& t) { t.set(ControllerFixture::region(20, {{3000, 0}, {300, 300}})); });
                         },
                         1, {ControllerFixture::id(10), ControllerFixture::id(20)}},
        GroupsChangeCase{"GroupRemoved",
                         [](BoardController& c) {
                             c.perform("Delete", [&](Transaction& t) { c.document().deleteItems({ControllerFixture::id(10)}, t); });
                         },
                         1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Five calls give three notifications: from nothing to card 1, to both cards, and back to nothing.
// The second and fifth calls set what is already selected and stay silent.
TEST_F(BoardControllerLoading, SelectionTellsTheCanvasOnlyWhenItChanges) {
    seed({file(1, {{0, 0}, {200, 214}}), file(2, {{300, 0}, {200, 214}})});
    auto controller = openBoard();
    controller->setSelection({id(1)});
    controller->setSelection({id(1)});
    controller->setSelection({id(1), id(2)});
    controller->setSelection({});
    controller->setSelection({});
    EXPECT_EQ(canvas->calls, (std::vector<std::string>(3, "selectionChanged")));
    EXPECT_EQ(controller->selection(), IDSet{});
}

// Opened without a canvas, the controller must still do its own bookkeeping. The move brings the
// inbox from one file to two, and the save writes the board and just the one item that changed.
TEST_F(BoardControllerLoading, WithoutACanvasChangesStillCountAndSave) {
    seed({inbox(10, {{0, 0}, {500, 500}}), file(1, {{20, 60}, {200, 214}}, id(10)), file(2, {{2000, 0}, {200, 214}})});
    auto controller = openBoard(false);
    controller->perform("Move", [](Transaction& t) { t.update(id(2), [](CanvasItem& item) { item.parentID = id(10); }); });
    EXPECT_EQ(controller->inboxCount.get(), 2);
    EXPECT_EQ(controller->groupsRevision.get(), 1);
    loop->advance(BoardController::kSaveDelay);
    EXPECT_EQ(writes(), (std::vector<std::string>{"board", "item 2"}));
}

// A reparented card is reported together with the group it left and the group it entered, since
// both may have to be redrawn. Leaving out the old parent would let it go on showing a card it no
// longer holds.
TEST_F(BoardControllerLoading, EachChangeReachesTheCanvasWithItsParents) {
    seed({region(10, {{0, 0}, {500, 500}}), region(11, {{600, 0}, {500, 500}}), file(1, {{20, 60}, {200, 214}}, id(10))});
    auto controller = openBoard();
    controller->perform("Move", [](Transaction& t) { t.update(id(1), [](CanvasItem& item) { item.parentID = id(11); }); });
    ASSERT_EQ(canvas->changedIDs.size(), 1u);
    EXPECT_EQ(canvas->changedIDs[0], (IDSet{id(1), id(10), id(11)}));
}

TEST_F(BoardControllerLoading, ClosingCheckpointsThenWritesThenRaisesTheFlags) {
    seed({file(1, {{0, 0}, {200, 214}})});
    auto controller = openBoard();
    moveBy(*controller, id(1), 40);
    // Shorter than the save delay, so the save of the move is still pending when the board closes.
    loop->advance(0.1);
    canvas->calls.clear();
    controller->close();
    // Text still being typed is committed before anything is written.
    ASSERT_FALSE(canvas->calls.empty());
    EXPECT_EQ(canvas->calls.front(), "endTextEditing");
    // The snapshot comes first, then the save that was pending. Both are written inside close,
    // without waiting for a timer.
    EXPECT_EQ(writes(), (std::vector<std::string>{"snapshot Your arrangement", "board", "item 1"}));
    EXPECT_TRUE(controller->cancelFlag()->isCancelled());
    EXPECT_TRUE(controller->semanticFlag()->isCancelled());
    EXPECT_EQ(loop->pendingTimers(), 1u) << "the pending save was flushed; closing leaves the index rebuild";
    // Long enough for a leftover save timer to fire. The count stays at three, so the changes are
    // not written twice.
    loop->advance(10);
    EXPECT_EQ(writes().size(), 3u);
}

// Two timers outlive the controller here: the one that clears the notice and the one for the save
// scheduled after closing. When the loop reaches them they must find the controller gone and write
// nothing.
TEST_F(BoardControllerLoading, TimersOfAControllerThatIsGoneDoNothing) {
    seed({file(1, {{0, 0}, {200, 214}})});
    auto controller = openBoard();
    moveBy(*controller, id(1), 40);
    controller->show("Sorted 3 files.");
    controller->close();
    clearWrites();
    moveBy(*controller, id(1), 40);  // a closed controller still schedules a save
    controller.reset();
    loop->advance(10);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(openBoard()->notice.get(), std::nullopt);
}

// Each tool's text must parse back to the same tool. Parsing is exact: other capitals, a trailing
// space or an unknown word give no tool instead of a near match.
TEST(CanvasToolTest, TextsAreTheLowerCaseCaseNames) {
    std::vector<std::string> texts;
    for (CanvasTool tool : allCanvasTools) {
        texts.emplace_back(canvasToolText(tool));
        EXPECT_EQ(parseCanvasTool(texts.back()), tool);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"select", "hand", "lasso", "region", "note", "text", "connector"}));
    for (const char* other : {"Select", "SELECT", "", "select ", "pointer"}) EXPECT_EQ(parseCanvasTool(other), std::nullopt) << other;
}

// Two states are equal only if the case and its whole payload match. Preview and failed with the
// same text differ, and so do two running states whose progress is 0.5 and 0.6.
TEST(OrganizeStateTest, EqualByCaseAndPayload) {
    struct Case {
        OrganizeState a, b;
        bool equal;
    };
    const Case cases[] = {
        {OrganizeState::idle(), OrganizeState::idle(), true},
        {OrganizeState::running(0.5, "Reading"), OrganizeState::running(0.5, "Reading"), true},
        {OrganizeState::running(0.5, "Reading"), OrganizeState::running(0.6, "Reading"), false},
        {OrganizeState::running(0.5, "Reading"), OrganizeState::running(0.5, "Clustering…"), false},
        {OrganizeState::preview("Done"), OrganizeState::failed("Done"), false},
        {OrganizeState::preview("Done"), OrganizeState::preview("Done"), true},
        {OrganizeState::failed("A"), OrganizeState::failed("B"), false},
        {OrganizeState::idle(), OrganizeState::preview(""), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.a.message << " / " << c.b.message;
}

}  // namespace
}  // namespace tesselwick
