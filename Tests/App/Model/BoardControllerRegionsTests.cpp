/*
 * Exercises what the controller does with groups: making them from a selection, collapsing and
 * expanding them by command or by pinch, deleting, recolouring, and the edits that move or arrange
 * cards. Most tests seed a board, open a controller, run one command and then read parents,
 * frames, undo names and canvas calls. Pinches go through a fake transition, which records scrubs
 * and plays and comes to rest only when the test says so. Some tests also change the document
 * directly through a test access class, to stand for changes that arrive while something else is
 * going on.
 */
#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "Model/BoardControllerTexts.h"
#include "Support/BoardControllerTestAccess.h"

namespace tesselwick {
namespace {

using testing::ControllerFixture;
using testing::FakeTransition;
using Names = std::vector<std::string>;

// Builders and readers shared by the tests below. Items are named by small fixture numbers, which
// id() turns into their UUIDs.
class BoardControllerRegions : public ::testing::Test, protected ControllerFixture {
protected:
    // The open size has to be kept before the frame is replaced, or expanding could not bring it
    // back. The small frame is 320 by 360 around the same centre: a region at 0, 0 of 600 by 500
    // has its centre at 300, 250 and so collapses to 140, 70.
    static CanvasItem collapsed(CanvasItem region) {
        region.expandedSize = region.frame.size;
        region.frame = Rect(region.frame.center().x - 160, region.frame.center().y - 180, 320, 360);
        region.isCollapsed = true;
        return region;
    }
    static CanvasItem connector(int n, int from, int to) {
        CanvasItem item;
        item.id = id(n);
        item.kind = ItemKind::connector;
        item.fromID = id(from);
        item.toID = id(to);
        return item;
    }
    static CanvasItem row(int n, Rect frame, int group) {
        CanvasItem item = region(n, frame, RegionRole::row);
        item.parentID = id(group);
        return item;
    }
    // The regions the controller made, which have no fixture number.
    std::vector<CanvasItem> madeRegions(const BoardController& controller) const {
        std::vector<CanvasItem> made;
        // Made regions are recognised by the default title, so a seeded region must not be called
        // Group.
        for (const auto& [itemID, item] : controller.document().items())
            if (item.kind == ItemKind::region && item.text == "Group") made.push_back(item);
        return made;
    }
    // The item must be on the board; the result of find is used without a check. An empty result
    // therefore means a card at the top level, not a missing one.
    std::optional<UUID> parent(const BoardController& controller, int n) const {
        return controller.document().find(id(n))->parentID;
    }
    // Undo names from newest to oldest, undoing the whole stack.
    static Names undoNames(BoardController& controller) {
        // Empties the undo stack and takes the document back with it, so call it last in a test.
        Names names;
        while (auto name = controller.document().undoName()) {
            names.push_back(*name);
            controller.undo();
        }
        return names;
    }
};

// --- Group into Region ---

TEST_F(BoardControllerRegions, GroupingNothingOrOnlyConnectorsMakesNoRegionButRecordsTheGuideStep) {
    seed({file(1, {{0, 0}, {200, 214}}), file(2, {{400, 0}, {200, 214}}), connector(3, 1, 2)});
    // Nothing selected, only a connector, and an id that is not on the board. In each case there
    // is nothing to put a region around.
    for (IDSet selection : {IDSet{}, IDSet{id(3)}, IDSet{id(99)}}) {
        auto controller = openBoard();
        controller->setSelection(selection);
        // Cleared just before the command, so the one step found afterwards must come from
        // grouping, even though no group was made.
        guide->steps.clear();
        controller->groupSelection();
        EXPECT_EQ(guide->steps, std::vector<GuideStep>{GuideStep::arrange});
        EXPECT_EQ(controller->document().items().size(), 3u);
        EXPECT_FALSE(controller->document().canUndo());
    }
}

TEST_F(BoardControllerRegions, GroupingOneCardOnABoardOfNineItemsMakesAGreenRegionAroundIt) {
    std::vector<CanvasItem> items{file(1, {{0, 0}, {200, 214}})};
    // The other eight items start at x = 3600, far from the card, so they cannot affect the new
    // region's frame.
    for (int n = 2; n <= 9; ++n) items.push_back(note(n, {{3000.0 + 300 * n, 0}, {200, 180}}));
    seed(items);
    auto controller = openBoard();
    controller->setSelection({id(1)});
    controller->groupSelection();

    auto made = madeRegions(*controller);
    ASSERT_EQ(made.size(), 1u);
    // The card is 200 by 214 at 0, 0. The region leaves 32 at the sides and below and 72 above,
    // which gives a width of 32 + 200 + 32 = 264 and a height of 72 + 214 + 32 = 318.
    EXPECT_EQ(made[0].frame, Rect(-32, -72, 264, 318));
    EXPECT_EQ(made[0].color, CanvasColor::green);
    EXPECT_EQ(made[0].parentID, std::nullopt);
    EXPECT_EQ(parent(*controller, 1), made[0].id);
    EXPECT_EQ(controller->document().undoName(), "Group");
    EXPECT_EQ(controller->selection(), IDSet{made[0].id});
    ASSERT_FALSE(canvas->ids.empty());
    // Editing the title comes last, when the region is already in the document and selected.
    EXPECT_EQ(canvas->calls.back(), "beginEditingText");
    EXPECT_EQ(canvas->ids.back(), made[0].id);
}

// Both the region and the card inside it are selected. Only the region gets the new parent; moving
// the card as well would pull it out of its own group.
TEST_F(BoardControllerRegions, GroupingACardWithItsOwnRegionMovesOnlyTheRegion) {
    seed({region(1, {{0, 0}, {600, 500}}), file(2, {{50, 80}, {200, 214}}, id(1))});
    auto controller = openBoard();
    controller->setSelection({id(1), id(2)});
    controller->groupSelection();
    auto made = madeRegions(*controller);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(parent(*controller, 1), made[0].id);
    EXPECT_EQ(parent(*controller, 2), id(1));
}

// A grouped region under the new frame's centre must not become the new
// region's parent: the new region would then be its own ancestor.
TEST_F(BoardControllerRegions, GroupingARegionWithACardBesideItNestsTheNewRegionOutsideTheGroupedItems) {
    struct Case {
        const char* name;
        bool insideOuter;
    };
    for (Case c : {Case{"top level", false}, Case{"inside an outer group", true}}) {
        SCOPED_TRACE(c.name);
        std::optional<UUID> outer = c.insideOuter ? std::optional(id(10)) : std::nullopt;
        CanvasItem grouped = region(1, {{0, 0}, {1000, 1000}});
        grouped.parentID = outer;
        CanvasItem beside = file(2, {{1100, 0}, {200, 214}});
        beside.parentID = outer;
        // The selection spans 0 to 1300 across and 0 to 1000 down. With margins of 32 and 72
        // above, the new frame's centre is at 650, 480, which lies inside region 1 and also inside
        // region 3 within it. Both would be wrong parents for the new region.
        std::vector<CanvasItem> items{grouped, beside, region(3, {{300, 300}, {500, 500}}), file(4, {{400, 400}, {200, 214}}, id(3))};
        items[2].parentID = id(1);
        if (c.insideOuter) items.push_back(region(10, {{-500, -500}, {3000, 3000}}));
        seed(items);
        auto controller = openBoard();
        controller->setSelection({id(1), id(2)});
        controller->groupSelection();

        auto made = madeRegions(*controller);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].parentID, outer);
        EXPECT_EQ(parent(*controller, 1), made[0].id);
        EXPECT_EQ(parent(*controller, 2), made[0].id);
        EXPECT_EQ(parent(*controller, 3), id(1));
        for (const auto& [itemID, item] : controller->document().items()) {
            std::optional<UUID> ancestor = item.parentID;
            int steps = 0;
            // The chain must end at an item without a parent. The step limit keeps a loop from
            // running forever: after 65 steps an ancestor is still set and the check fails.
            for (; ancestor && steps <= 64; ++steps) ancestor = controller->document().find(*ancestor)->parentID;
            EXPECT_EQ(ancestor, std::nullopt) << "parent chain of " << itemID.text() << " loops";
        }
    }
}

// --- Collapse and expand ---

struct ToggleCase {
    const char* name;
    std::vector<bool> collapsedBefore;  // groups 1 and 2
    std::vector<bool> collapsedAfter;
    const char* undoName;
    bool reveals;
};

class CollapseToggle : public BoardControllerRegions, public ::testing::WithParamInterface<ToggleCase> {};

// If any selected group is open, the open ones collapse and the others stay as they are. Only when
// all of them are collapsed do they expand.
TEST_P(CollapseToggle, GroupsFollowTheRuleAndRowsAreLeftAlone) {
    const ToggleCase& c = GetParam();
    std::vector<CanvasItem> items;
    for (int n = 1; n <= static_cast<int>(c.collapsedBefore.size()); ++n) {
        // Groups stand 2000 apart and are 600 wide, so opening one cannot push its neighbour.
        CanvasItem group = region(n, {{2000.0 * n, 0}, {600, 500}});
        items.push_back(c.collapsedBefore[n - 1] ? collapsed(group) : group);
    }
    // A grid group elsewhere whose two cards overlap: tidied after an expand.
    items.push_back(region(5, {{0, 3000}, {500, 600}}));
    // Card 7 is only 8 right of and 8 below card 6, so the two overlap until something tidies the
    // grid.
    items.push_back(file(6, {{32, 3072}, {200, 214}}, id(5)));
    items.push_back(file(7, {{40, 3080}, {200, 214}}, id(5)));
    // A row inside a group, selected too: never toggled.
    items.push_back(region(8, {{0, 5000}, {600, 500}}));
    items.push_back(row(9, {{0, 5040}, {600, 200}}, 8));
    seed(items);
    auto controller = openBoard();
    // The row is open. If it counted as a group, the cases with only collapsed groups would look
    // mixed and collapse instead of expanding.
    IDSet selection{id(9)};
    for (int n = 1; n <= static_cast<int>(c.collapsedBefore.size()); ++n) selection.insert(id(n));
    controller->setSelection(selection);
    controller->toggleCollapse();

    for (int n = 1; n <= static_cast<int>(c.collapsedAfter.size()); ++n)
        EXPECT_EQ(controller->document().find(id(n))->isCollapsed, c.collapsedAfter[n - 1]) << "group " << n;
    EXPECT_FALSE(controller->document().find(id(9))->isCollapsed);
    EXPECT_EQ(controller->document().undoName(), c.undoName);
    bool expanded = std::string(c.undoName) == "Expand";
    // The overlapping cards serve as a probe. They are not in the selection, so if they come
    // apart, the expand tidied grids beyond the toggled groups.
    bool overlapping = controller->document().find(id(6))->frame.intersects(controller->document().find(id(7))->frame);
    EXPECT_EQ(overlapping, !expanded) << "grid tidied after an expand only";
    auto reveal = std::find(canvas->calls.begin(), canvas->calls.end(), "reveal");
    EXPECT_EQ(reveal != canvas->calls.end(), c.reveals);
    if (c.reveals) {
        // Negative insets enlarge the frame, by 40 on the left and right and 60 above and below,
        // so the opened group is shown with some space around it.
        EXPECT_EQ(canvas->rects.back(), controller->document().find(id(1))->frame.insetBy(-40, -60));
    }
    EXPECT_NE(std::find(canvas->calls.begin(), canvas->calls.end(), "runBallTransitions"), canvas->calls.end());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CollapseToggle,
    ::testing::Values(ToggleCase{"OneOpenGroupCollapses", {false}, {true}, "Collapse", false},
                      ToggleCase{"MixedStatesCollapseTheOpenOne", {true, false}, {true, true}, "Collapse", false},
                      ToggleCase{"TwoCollapsedBothOpenWithoutAReveal", {true, true}, {false, false}, "Expand", false},
                      ToggleCase{"OneOpenedIsRevealed", {true}, {false}, "Expand", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the ids are passed in and the selection is not used. With no group left among them, there
// must be no undo entry and no canvas call.
TEST_F(BoardControllerRegions, ToggleOnAnyRowsOrUnknownIDsDoesNothing) {
    seed({region(8, {{0, 0}, {600, 500}}), row(9, {{0, 40}, {600, 200}}, 8)});
    auto controller = openBoard();
    controller->toggleCollapse(IDSet{id(9), id(77)});
    EXPECT_FALSE(controller->document().canUndo());
    EXPECT_TRUE(canvas->calls.empty());
}

// --- Pinch ---

class BoardControllerPinch : public BoardControllerRegions {
protected:
    // A collapsed group holding a card; when opened it would overlap the
    // neighbour, so the expand moves it and its card.
    std::shared_ptr<BoardController> openPinchBoard(bool withCanvas = true) {
        // Collapsed, the group spans 140 to 460 and just touches the note at 460. Opened, it would
        // reach 600 and cover part of the note, so the expand cannot leave everything where it is.
        seed({collapsed(region(1, {{0, 0}, {600, 500}})), file(2, {{150, 120}, {200, 214}}, id(1)),
              note(3, {{460, 100}, {200, 180}})});
        return openBoard(withCanvas);
    }
    // Valid only while the canvas keeps the transition. Once it has finished, the entry is gone
    // and at() throws.
    FakeTransition& transition() { return *canvas->transitions.at(id(1)); }
};

// A note and an unknown id are refused before any pinch is under way, so it is the item that rules
// them out. The last call names a proper group and fails only because its pinch is already
// running.
TEST_F(BoardControllerPinch, ASecondBeginIsRefusedAndSoIsAnItemThatIsNoRegion) {
    auto controller = openPinchBoard();
    EXPECT_FALSE(controller->beginInteractiveToggle(id(3)));
    EXPECT_FALSE(controller->beginInteractiveToggle(id(99)));
    EXPECT_TRUE(controller->beginInteractiveToggle(id(1)));
    EXPECT_FALSE(controller->beginInteractiveToggle(id(1)));
}

// The document changes as soon as the pinch begins, but the undo entry is added only when the
// pinch is kept. Until then the user could still let go and abandon it.
TEST_F(BoardControllerPinch, AKeptPinchLeavesOneUndoEntryAndFinishesAtRestWithAHaptic) {
    auto controller = openPinchBoard();
    ASSERT_TRUE(controller->beginInteractiveToggle(id(1)));
    EXPECT_FALSE(controller->document().find(id(1))->isCollapsed) << "shown at once";
    EXPECT_FALSE(controller->document().canUndo());
    controller->updateInteractiveToggle(0.3);
    EXPECT_EQ(transition().scrubs, std::vector<double>{0.3});

    controller->finishInteractiveToggle(true);
    EXPECT_EQ(controller->pinching(), std::nullopt);
    EXPECT_EQ(controller->document().undoName(), "Expand");
    EXPECT_TRUE(transition().haptic);
    // True plays towards the open state, false towards the closed one.
    EXPECT_EQ(transition().plays, std::vector<bool>{true});
    EXPECT_EQ(canvas->calls.back(), "reveal");
    EXPECT_EQ(canvas->rects.back(), controller->document().find(id(1))->frame.insetBy(-40, -60));
    // The canvas drops the transition only at rest. Finishing the gesture merely starts the last
    // stretch of the animation.
    transition().rest();
    EXPECT_EQ(canvas->calls.back(), "finishTransition");
    EXPECT_TRUE(canvas->transitions.empty());
    EXPECT_EQ(undoNames(*controller), Names{"Expand"}) << "one entry";
}

TEST_F(BoardControllerPinch, ClosingScrubsFromOpenAndAKeptCloseRevealsNothing) {
    seed({region(1, {{0, 0}, {600, 500}})});
    auto controller = openBoard();
    ASSERT_TRUE(controller->beginInteractiveToggle(id(1)));
    controller->updateInteractiveToggle(0.25);
    // The transition runs from 0 for closed to 1 for open, so a closing pinch counts down: a
    // quarter of the way gives 1 - 0.25 = 0.75. An opening pinch passes its progress on unchanged.
    EXPECT_EQ(transition().scrubs, std::vector<double>{0.75});
    controller->finishInteractiveToggle(true);
    EXPECT_EQ(transition().plays, std::vector<bool>{false});
    EXPECT_EQ(std::count(canvas->calls.begin(), canvas->calls.end(), "reveal"), 0);
    EXPECT_EQ(controller->document().undoName(), "Collapse");
}

// The gesture's edit is older than edits made meanwhile: going back must not
// bring a card a rescan removed back onto the board.
TEST_F(BoardControllerPinch, AnAbandonedPinchGoesBackAtRestAndLeavesACardRemovedMeanwhileRemoved) {
    auto controller = openPinchBoard();
    ASSERT_TRUE(controller->beginInteractiveToggle(id(1)));
    // A precondition of the test: if the gesture's edit did not touch card 2, going back could not
    // bring it back by mistake.
    ASSERT_TRUE(controller->pinching()->edit.alters(id(2))) << "the expand moved the card";
    // Removes the card during the gesture, as a rescan would. The false leaves no undo entry,
    // which the check of canUndo further down relies on.
    BoardControllerTestAccess::performInDocument(*controller, "Sync", false, [&](Transaction& transaction) { transaction.remove(id(2)); });

    controller->finishInteractiveToggle(false);
    EXPECT_FALSE(controller->document().find(id(1))->isCollapsed) << "unchanged until the animation rests";
    EXPECT_EQ(transition().plays, std::vector<bool>{false});
    // The document goes back only now. Changing it earlier would show the collapsed group while
    // the animation is still closing it.
    transition().rest();
    EXPECT_TRUE(controller->document().find(id(1))->isCollapsed);
    // The same frame that collapsed() computed when the board was seeded.
    EXPECT_EQ(controller->document().find(id(1))->frame, Rect(140, 70, 320, 360));
    EXPECT_EQ(controller->document().find(id(2)), nullptr);
    EXPECT_FALSE(controller->document().canUndo());
    EXPECT_EQ(canvas->calls.back(), "finishTransition");
}

// The entry must be cut down to what is still on the board when the pinch is kept. Otherwise
// undoing the expand would put card 2 back, although its removal was a separate change.
TEST_F(BoardControllerPinch, AKeptPinchRecordsOnlyWhatStillStands) {
    auto controller = openPinchBoard();
    ASSERT_TRUE(controller->beginInteractiveToggle(id(1)));
    BoardControllerTestAccess::performInDocument(*controller, "Sync", false, [&](Transaction& transaction) { transaction.remove(id(2)); });
    controller->finishInteractiveToggle(true);
    controller->undo();
    EXPECT_TRUE(controller->document().find(id(1))->isCollapsed);
    EXPECT_EQ(controller->document().find(id(2)), nullptr);
}

// Without a canvas there is no transition and so no rest to wait for. The scrub in between has
// nothing to drive, and the abandoned pinch has to be taken back inside finishInteractiveToggle
// itself.
TEST_F(BoardControllerPinch, WithoutACanvasAnAbandonedPinchGoesBackAtOnce) {
    auto controller = openPinchBoard(false);
    ASSERT_TRUE(controller->beginInteractiveToggle(id(1)));
    controller->updateInteractiveToggle(0.5);
    controller->finishInteractiveToggle(false);
    EXPECT_TRUE(controller->document().find(id(1))->isCollapsed);
    EXPECT_EQ(controller->document().find(id(1))->frame, Rect(140, 70, 320, 360));
    EXPECT_FALSE(controller->document().canUndo());
}

TEST_F(BoardControllerPinch, ARestAfterTheControllerIsGoneDoesNothing) {
    auto controller = openPinchBoard();
    ASSERT_TRUE(controller->beginInteractiveToggle(id(1)));
    controller->finishInteractiveToggle(false);
    // Holding the transition here keeps its rest callback callable after the controller is gone.
    std::shared_ptr<FakeTransition> kept = canvas->transitions.at(id(1));
    controller.reset();
    // Counted after the controller is destroyed, so only calls made by the late rest would show.
    std::size_t calls = canvas->calls.size();
    kept->rest();
    EXPECT_EQ(canvas->calls.size(), calls);
}

// --- Delete and colour ---

TEST_F(BoardControllerRegions, DeletingAGroupKeepsItsCardsOneLevelUp) {
    seed({region(1, {{-100, -100}, {2000, 2000}}), region(2, {{0, 0}, {900, 400}}), file(3, {{32, 72}, {200, 214}}, id(2)),
          file(4, {{252, 72}, {200, 214}}, id(2)), file(5, {{472, 72}, {200, 214}}, id(2))});
    // Once inside an outer group and once at the top level. Each pass opens the board again and
    // expects group 2 in it, so the first pass must not have saved its delete; nothing here
    // advances the loop to a save.
    for (std::optional<UUID> outer : {std::optional(id(1)), std::optional<UUID>()}) {
        auto controller = openBoard();
        // Puts the group where this pass needs it without an undo entry, so the delete is the only
        // step recorded.
        BoardControllerTestAccess::performInDocument(*controller, "Set", false, [&](Transaction& transaction) {
            transaction.update(id(2), [&](CanvasItem& item) { item.parentID = outer; });
        });
        controller->setSelection({id(2)});
        controller->deleteSelection();
        EXPECT_EQ(controller->document().find(id(2)), nullptr);
        for (int n : {3, 4, 5}) EXPECT_EQ(parent(*controller, n), outer);
        EXPECT_EQ(controller->document().undoName(), "Delete");
        EXPECT_TRUE(controller->selection().empty());
    }
}

// A card with a source id belongs to a folder and cannot be deleted here. The unknown id does not
// count as something to delete either, so the command beeps, and the selection stays exactly as it
// was, unknown id included.
TEST_F(BoardControllerRegions, DeletingOnlySourceFolderCardsBeepsAndKeepsTheSelection) {
    CanvasItem sourced = file(1, {{0, 0}, {200, 214}});
    sourced.sourceID = id(50);
    seed({sourced});
    auto controller = openBoard();
    controller->setSelection({id(1), id(99)});
    controller->deleteSelection();
    EXPECT_EQ(dialogs->beeps, 1);
    EXPECT_EQ(controller->selection(), (IDSet{id(1), id(99)}));
    EXPECT_NE(controller->document().find(id(1)), nullptr);
    EXPECT_FALSE(controller->document().canUndo());
}

TEST_F(BoardControllerRegions, DeletingTwoRowsAndANoteGivesTwoUndoEntriesRowsFirst) {
    CanvasItem sourced = file(5, {{0, 0}, {200, 214}});
    sourced.sourceID = id(50);
    seed({region(1, {{0, 0}, {500, 600}}), file(2, {{32, 72}, {200, 214}}, id(1)), file(3, {{252, 72}, {200, 214}}, id(1)),
          note(4, {{2000, 0}, {200, 180}}), sourced, file(6, {{3000, 0}, {200, 214}})});
    auto controller = openBoard();
    controller->arrangeRows(id(1), {{"A", {id(2)}}, {"B", {id(3)}}}, "Rows");
    std::vector<UUID> rows = controller->document().rowIDs(id(1));
    ASSERT_EQ(rows.size(), 2u);
    // A mixed selection: two rows, a note, a card from a source folder and a loose card. The
    // command has to split it, since rows are removed in another way and the folder's card must
    // stay.
    controller->setSelection({rows[0], rows[1], id(4), id(5), id(6)});
    canvas->calls.clear();
    controller->deleteSelection();

    EXPECT_TRUE(controller->document().rowIDs(id(1)).empty());
    // Removing a row keeps its card, which moves up to the group the row was in.
    EXPECT_EQ(parent(*controller, 2), id(1));
    EXPECT_EQ(controller->document().find(id(4)), nullptr);
    EXPECT_EQ(controller->document().find(id(6)), nullptr) << "a loose card goes";
    EXPECT_EQ(controller->selection(), IDSet{id(5)}) << "the source folder's card stays selected";
    EXPECT_EQ(canvas->calls.front(), "animateNextChange 0.6");
    // Names come newest first, so the rows were removed before the items were deleted. The first
    // edit of all, Rows, is the one the test made itself.
    EXPECT_EQ(undoNames(*controller), (Names{"Delete Items", "Remove Rows", "Rows"}));
}

TEST_F(BoardControllerRegions, ChangeColorRecoloursNotesRegionsAndLabelsOnlyAndAnUnchangedColourLeavesNoEntry) {
    seed({file(1, {{0, 0}, {200, 214}}), note(2, {{300, 0}, {200, 180}}), label(3, {{600, 0}, {100, 30}}),
          region(4, {{0, 400}, {400, 300}})});
    auto controller = openBoard();
    // Without ids, setColor works on this selection. The second call below passes its own ids,
    // which are used instead and leave the selection alone.
    controller->setSelection({id(1), id(2)});
    controller->setColor(CanvasColor::pink);
    EXPECT_EQ(controller->document().find(id(2))->color, CanvasColor::pink);
    EXPECT_EQ(controller->document().find(id(1))->color, std::nullopt);

    controller->setColor(CanvasColor::red, IDSet{id(3), id(4), id(99)});
    EXPECT_EQ(controller->document().find(id(3))->color, CanvasColor::red);
    EXPECT_EQ(controller->document().find(id(4))->color, CanvasColor::red);

    // Cards 1 and 2 are still selected: the file takes no colour and the note is already pink.
    // Nothing changes, so the stack keeps two entries and not three.
    controller->setColor(CanvasColor::pink);
    EXPECT_EQ(undoNames(*controller), (Names{"Change Color", "Change Color"}));
}

TEST_F(BoardControllerRegions, CommandsKeepAPendingPreview) {
    seed({note(1, {{0, 0}, {200, 180}}), region(2, {{0, 400}, {400, 300}})});
    auto controller = openBoard();
    // Run in this order on one controller, so the delete at the end finds the note inside the
    // group made just before. Each command gets a fresh preview first, because the one before it
    // has ended the last.
    std::vector<std::function<void()>> commands{
        [&] { controller->setColor(CanvasColor::red, IDSet{id(1)}); },
        [&] { controller->toggleCollapse(IDSet{id(2)}); },
        [&] {
            controller->setSelection({id(1)});
            controller->groupSelection();
        },
        [&] {
            controller->setSelection({id(1)});
            controller->deleteSelection();
        },
    };
    for (std::size_t i = 0; i < commands.size(); ++i) {
        controller->enterPreview("Preview");
        commands[i]();
        EXPECT_FALSE(controller->organizeState.get().isPreview()) << "command " << i;
        EXPECT_FALSE(controller->savesSuspended()) << "command " << i;
    }
}

// The agent's group edits: each keeps a pending preview, releases the held
// saves and leaves one undo entry under its name that takes it back.
TEST_F(BoardControllerRegions, GroupEditsKeepAPendingPreviewAndUndoAsOneEntry) {
    // The name serves both as the trace label and as the undo name to expect, so it must equal the
    // name the edit passes on.
    struct Case {
        const char* name;
        std::function<void(BoardController&)> edit;
    };
    seed({region(1, {{0, 0}, {500, 600}}), file(2, {{32, 72}, {200, 214}}, id(1)), file(3, {{252, 72}, {200, 214}}, id(1)),
          file(4, {{3000, 0}, {200, 214}}), region(5, {{2000, 0}, {400, 300}})});
    for (const Case& c : {
             Case{"Move", [](BoardController& b) { b.moveCards({id(4)}, id(1), "Move"); }},
             Case{"New Group", [](BoardController& b) { b.makeGroup("Trip", {id(4)}, std::nullopt, "New Group"); }},
             Case{"Reorder", [](BoardController& b) { b.reorderCards(id(1), {id(3)}, "Reorder"); }},
             Case{"Arrange Groups", [](BoardController& b) { b.arrangeGroups({id(5), id(1)}, 1, "Arrange Groups"); }},
             Case{"Rows", [](BoardController& b) { b.arrangeRows(id(1), {{"A", {id(2)}}, {"B", {id(3)}}}, "Rows"); }},
         }) {
        SCOPED_TRACE(c.name);
        auto controller = openBoard();
        const std::vector<CanvasItem> before = controller->document().arrangement();
        controller->enterPreview("Preview");
        c.edit(*controller);
        EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
        EXPECT_FALSE(controller->savesSuspended());
        EXPECT_EQ(controller->document().undoName(), c.name);
        // Makes sure the edit did something. Without this, an edit without effect would pass the
        // comparison after the undo.
        EXPECT_NE(controller->document().arrangement(), before);
        controller->undo();
        // Ending the preview adds no entry of its own, so a single undo is enough to reach the
        // start and empty the stack.
        EXPECT_EQ(controller->document().arrangement(), before);
        EXPECT_FALSE(controller->document().canUndo());
    }
}

// A card leaving a grid moves the rest into its place: the file table follows
// where they lie but queues no size check for them, while a card that changed
// otherwise is still followed in full.
TEST_F(BoardControllerRegions, CardsAGridOnlyMovesQueueNoSizeCheckButOtherChangesDo) {
    // Nine cards fill a grid of three columns. The group is 32 + 3 * 200 + 2 * 20 + 32 = 704 wide,
    // and cards repeat every 220 across and 234 down. Card 2 is at 32, 72, and card 5 starts the
    // second line at 32, 306.
    std::vector<CanvasItem> items{region(1, {{0, 0}, {704, 800}}), region(20, {{2000, 0}, {400, 300}})};
    for (int n = 2; n <= 10; ++n)
        items.push_back(file(n, {{32 + ((n - 2) % 3) * 220.0, 72 + ((n - 2) / 3) * 234.0}, {200, 214}}, id(1)));
    seed(items);
    auto controller = openBoard();
    // Clears what opening the board left to check, so the sets compared below hold only what the
    // edits add.
    BoardControllerTestAccess::markSizesChecked(*controller);
    const BoardDocument& document = controller->document();
    // Compares the place the file table keeps for each card with the card's frame in the document.
    // It looks the card up anew each time, so it can be called after every edit.
    auto expectCardsWhereTheyLie = [&] {
        for (const FileInfoTable::FileCard& card : controller->fileInfos().fileCards()) {
            const Rect& frame = document.find(card.id)->frame;
            EXPECT_EQ(card.topLeft, (Point{frame.minX(), frame.minY()})) << card.id.text();
        }
    };

    // Copied, not referenced, because the move below changes the frame it is read from.
    const Point third = document.find(id(3))->frame.origin;
    controller->moveCards({id(2)}, id(20), "Move");
    ASSERT_NE(document.find(id(3))->frame.origin, third) << "the grid closed the gap";
    EXPECT_FALSE(controller->fileInfos().allSizesToCheck());
    // Card 2 is queued because its parent changed. The cards that only slid into the gap are not,
    // while the positions checked next must still have followed them.
    EXPECT_EQ(controller->fileInfos().sizesToCheck(), IDSet{id(2)});
    expectCardsWhereTheyLie();

    BoardControllerTestAccess::performInDocument(*controller, "Rename", true, [](Transaction& t) {
        t.update(id(5), [](CanvasItem& item) { item.path = "/renamed/5.txt"; });
    });
    // The queue adds up: card 2 is still waiting, as no size check has run, and the new path puts
    // card 5 beside it.
    EXPECT_EQ(controller->fileInfos().sizesToCheck(), (IDSet{id(2), id(5)}));
    for (const FileInfoTable::FileCard& card : controller->fileInfos().fileCards()) {
        if (card.id == id(5)) {
            EXPECT_EQ(card.path, "/renamed/5.txt");
        }
    }
    expectCardsWhereTheyLie();
}

}  // namespace
}  // namespace tesselwick
