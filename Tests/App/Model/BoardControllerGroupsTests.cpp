/*
 * Covers the groups of a board: which ones are listed and in what order, how they are shown,
 * sorted, split into rows and flattened again, and how they are kept out of AI sorting. The tests
 * seed numbered regions and cards, act through the controller, and then compare the document, the
 * undo name, the notices and the canvas calls. Where size or modification time matters, real files
 * are dropped into a group. Rows are regions inside a group, so the controller's own view of
 * groups and rows is also checked after edits, undo and redo.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>

#include "Model/BoardControllerTexts.h"
#include "SourcesFixture.h"

namespace tesselwick {
namespace {

using testing::SourcesFixture;
using Lines = std::vector<std::string>;

class BoardControllerGroups : public ::testing::Test, protected SourcesFixture {
protected:
    // Real files dropped into the group whose content starts at (32, 72);
    // returns the cards in the order of the names.
    std::vector<UUID> dropInto(BoardController& controller, const std::vector<std::pair<std::string, std::string>>& files,
                               Point at = {32, 72}) {
        std::vector<std::string> paths;
        for (const auto& [name, contents] : files) paths.push_back(tree.file("g/" + name, contents));
        // One call adds all the files, so they are laid out together and form a single edit. The
        // cards join the group only if the point lies over it while it is expanded.
        controller.addFiles(paths, at);
        std::vector<UUID> ids;
        // Looking each card up by its path keeps the order of the names, wherever the card was
        // placed.
        for (const std::string& path : paths) ids.push_back(controller.document().itemByPath().at(path));
        return ids;
    }
    // Sets the access and the modification time alike. ASSERT_EQ needs a void function, and when
    // it fails it leaves this helper but not the test that called it.
    static void setModified(const std::string& path, std::int64_t unixSeconds) {
        timespec times[2] = {{unixSeconds, 0}, {unixSeconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // Each row of the group as "<title>: <n> cards", top to bottom.
    static Lines rows(const BoardController& controller, const UUID& group) {
        // A row without a title gives an empty text before the colon, as in ": 4 cards", and the
        // word "cards" stays plural even for one.
        Lines lines;
        for (const UUID& row : controller.document().rowIDs(group))
            lines.push_back(controller.document().find(row)->text.value_or("") + ": " +
                            std::to_string(controller.document().gridOrder(row).size()) + " cards");
        return lines;
    }
    // Looks for the whole line anywhere in the log, so other writes and their order do not matter.
    bool wrote(const std::string& line) const {
        Lines all = writes();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
};

TEST_F(BoardControllerGroups, GroupsListsTopLevelGroupsButTheInboxInReadingOrderOfRoundedTops) {
    struct Case {
        const char* name;
        double firstTop, firstLeft, secondTop, secondLeft;
        bool firstComesFirst;
    };
    // The last two cases tell rounding from a plain comparison. In the second, 9.8 lies above
    // 10.2, yet the group at left edge 0 comes first, because both tops round to 10.
    for (Case c : {Case{"10.4 rounds to 10, 10.6 to 11", 10.6, 0, 10.4, 900, false},
                   Case{"10.2 and 9.8 share 10: by left edge", 10.2, 0, 9.8, 900, true},
                   Case{"same rounded top, the right one second", 9.8, 900, 10.2, 0, false}}) {
        SCOPED_TRACE(c.name);
        // This region sits inside group 1, so it must be missing from the list, just like the
        // Inbox.
        CanvasItem nested = region(3, {{c.firstLeft + 10, c.firstTop + 50}, {100, 100}});
        nested.parentID = id(1);
        seed({region(1, {{c.firstLeft, c.firstTop}, {600, 500}}), region(2, {{c.secondLeft, c.secondTop}, {600, 500}}),
              nested, inbox(4, {{0, 2000}, {600, 500}}), file(5, {{50, 2100}, {200, 214}}, id(4))});
        auto controller = openBoard();
        std::vector<UUID> listed;
        for (const CanvasItem& group : controller->groups()) listed.push_back(group.id);
        EXPECT_EQ(listed, c.firstComesFirst ? (std::vector<UUID>{id(1), id(2)}) : (std::vector<UUID>{id(2), id(1)}));
    }
}

TEST_F(BoardControllerGroups, KnownGroupsFollowRegionsDeletedAndBroughtBackWithEachChange) {
    seed({region(1, {{0, 0}, {600, 500}}), region(2, {{900, 0}, {600, 500}}), file(3, {{50, 100}, {200, 214}}, id(1))});
    auto controller = openBoard();
    ASSERT_EQ(controller->knownGroups(), (IDSet{id(1), id(2)}));
    // Only growth is checked later, so the revision may rise by more than one for a change.
    const std::int64_t revision = controller->groupsRevision.get();

    controller->setSelection({id(2)});
    controller->deleteSelection();
    EXPECT_EQ(controller->knownGroups(), IDSet{id(1)});
    EXPECT_GT(controller->groupsRevision.get(), revision);
    controller->undo();
    EXPECT_EQ(controller->knownGroups(), (IDSet{id(1), id(2)}));
    // Group 1 is deleted together with its member, card 3, and must still drop out of the known
    // groups.
    controller->setSelection({id(1), id(3)});
    controller->deleteSelection();
    EXPECT_EQ(controller->knownGroups(), IDSet{id(2)});
}

// The controller's answer stands in for a walk over a group's members: it
// must agree with the document's after every kind of change.
TEST_F(BoardControllerGroups, HoldsRowsAgreesWithTheDocumentThroughRowEditsUndoAndRedo) {
    // Group 4 is seeded with a finished row that holds card 6, so holdsRows has to be right on
    // opening, before any edit.
    CanvasItem loadedRow = region(5, {{1032, 72}, {536, 300}}, RegionRole::row);
    loadedRow.parentID = id(4);
    seed({region(1, {{0, 0}, {1000, 900}}), file(2, {{32, 72}, {200, 214}}, id(1)),
          file(3, {{252, 72}, {200, 214}}, id(1)), region(4, {{1000, 0}, {600, 500}}), loadedRow,
          file(6, {{1064, 144}, {200, 214}}, id(5))});
    auto controller = openBoard();
    auto agrees = [&](const std::string& step) {
        SCOPED_TRACE(step);
        // Goes through all items, so rows and plain cards are compared as well as groups. Inside
        // the loop, id is the key of the map and hides the helper id().
        for (const auto& [id, item] : controller->document().items())
            EXPECT_EQ(controller->holdsRows(id), controller->document().isRowsGroup(id)) << id.text();
    };
    agrees("loaded");
    EXPECT_TRUE(controller->holdsRows(id(4)));
    EXPECT_FALSE(controller->holdsRows(id(1)));

    controller->arrangeRows(id(1), BoardController::RowPlan::oneRow);
    agrees("rows made");
    EXPECT_TRUE(controller->holdsRows(id(1)));
    controller->addRow(id(1));
    agrees("a row added");
    controller->flattenRows(id(4));
    agrees("rows flattened");
    EXPECT_FALSE(controller->holdsRows(id(4)));
    controller->undo();
    agrees("flattening undone");
    EXPECT_TRUE(controller->holdsRows(id(4)));
    controller->setSelection({id(1)});
    controller->deleteSelection();
    agrees("a group with rows deleted");
    // The deleted group must answer false and not keep the answer it had while it existed.
    EXPECT_FALSE(controller->holdsRows(id(1)));
    // These three steps take back the deletion, the added row and the first arrangement, in that
    // order, which leaves group 1 a plain grid.
    controller->undo();
    controller->undo();
    controller->undo();
    agrees("all undone");
    // A single redo repeats arrangeRows, so group 1 holds a row again.
    controller->redo();
    agrees("redone");
    EXPECT_TRUE(controller->holdsRows(id(1)));
}

TEST_F(BoardControllerGroups, ShowGroupAndFocusInboxSelectAndZoomNoHigherThanOne) {
    seed({region(1, {{0, 0}, {400, 300}}), inbox(2, {{0, 1000}, {600, 500}}), file(3, {{50, 1100}, {200, 214}}, id(2))});
    auto controller = openBoard();
    // No group has this ID, so neither a zoom nor a focus may reach the canvas.
    controller->showGroup(id(9));
    EXPECT_TRUE(canvas->calls.empty());

    controller->showGroup(id(1));
    EXPECT_EQ(controller->selection(), IDSet{id(1)});
    EXPECT_EQ(canvas->calls.back(), "zoom animated max 1");
    // The frame grows by 60 at the left and right and by 80 at the top and bottom: 400 + 120 = 520
    // and 300 + 160 = 460.
    EXPECT_EQ(canvas->rects.back(), Rect(-60, -80, 520, 460));

    controller->focusInbox();
    EXPECT_EQ(controller->selection(), IDSet{id(2)});
    // For the Inbox the canvas gets the group's exact frame, without the margins that showGroup
    // adds.
    EXPECT_EQ(canvas->rects.back(), Rect(0, 1000, 600, 500));
}

TEST_F(BoardControllerGroups, FocusInboxWithoutAnInboxDoesNothing) {
    seed({region(1, {{0, 0}, {400, 300}})});
    auto controller = openBoard();
    controller->focusInbox();
    EXPECT_TRUE(canvas->calls.empty());
    EXPECT_TRUE(controller->selection().empty());
}

TEST_F(BoardControllerGroups, SortingBySizePutsTheLargestFirstAndACardNeverReadLast) {
    // Card 9 is seeded without a file being made for it, so there is no size to sort it by.
    seed({region(1, {{0, 0}, {1000, 600}}), file(9, {{32, 72}, {200, 214}}, id(1))});
    auto controller = openBoard();
    std::vector<UUID> cards = dropInto(*controller, {{"small.txt", "1"}, {"large.txt", "1234567890"}, {"mid.txt", "12345"}},
                                       {300, 72});
    // The sort only reaches members of the group, so a card dropped outside it would spoil the
    // order checked below.
    for (const UUID& card : cards) ASSERT_EQ(controller->document().find(card)->parentID, id(1));
    canvas->calls.clear();
    controller->sortGroup(id(1), GroupSort::size);
    EXPECT_EQ(controller->document().gridOrder(id(1)), (std::vector<UUID>{cards[1], cards[2], cards[0], id(9)}));
    EXPECT_EQ(controller->document().undoName(), "Sort by Size");
    // The animation has to be announced before the change it applies to, so it must be the first
    // canvas call.
    EXPECT_EQ(canvas->calls.front(), "animateNextChange 0.6");
}

TEST_F(BoardControllerGroups, OnlyGridGroupsCanBeSorted) {
    CanvasItem closed = region(1, {{0, 0}, {320, 360}});
    closed.isCollapsed = true;
    seed({closed, region(2, {{1000, 0}, {600, 500}}), label(3, {{1050, 100}, {100, 30}}, id(2)), note(4, {{0, 900}, {200, 180}})});
    auto controller = openBoard();
    // Group 1 is collapsed, 2 holds a free label, 4 is a note and 99 does not exist.
    for (int n : {1, 2, 4, 99}) {
        controller->sortGroup(id(n), GroupSort::name);
        EXPECT_EQ(controller->notice.get(), "Only groups of cards can be sorted.") << n;
        // Without this, the notice for one ID would also satisfy the check for the next.
        controller->notice.set(std::nullopt);
    }
    EXPECT_FALSE(controller->document().canUndo());
}

TEST_F(BoardControllerGroups, ProtectingAndAllowingSetAndRemoveTheFlagWithTheirNotices) {
    CanvasItem untitled = region(1, {{0, 0}, {600, 500}});
    // A group without a title is called “Group” in the notices.
    untitled.text.reset();
    seed({untitled, inbox(2, {{0, 1000}, {600, 500}}), file(3, {{50, 1100}, {200, 214}}, id(2))});
    auto controller = openBoard();
    controller->setAISortingExcluded(true, id(2));
    EXPECT_FALSE(controller->document().canUndo()) << "the Inbox is never protected";

    controller->setAISortingExcluded(true, id(1));
    EXPECT_EQ(controller->document().find(id(1))->excludesAISorting, true);
    EXPECT_EQ(controller->notice.get(), "“Group” will stay out of AI sorting.");
    EXPECT_EQ(controller->document().undoName(), "Protect Group from AI");

    controller->setAISortingExcluded(false, id(1));
    EXPECT_EQ(controller->notice.get(), "AI sorting is allowed for “Group”.");
    EXPECT_EQ(controller->document().undoName(), "Allow AI Sorting");
    // Gives the delayed save time to run, so that the stored items show the last change.
    loop->advance(1);
    for (const CanvasItem& stored : storedItems()) {
        if (stored.id != id(1)) continue;
        EXPECT_EQ(stored.excludesAISorting, std::nullopt) << "absent, not false";
    }

    controller->setAISortingExcluded(false, id(1));
    EXPECT_EQ(controller->notice.get(), "AI sorting is allowed for “Group”.") << "shown though nothing changed";
}

TEST_F(BoardControllerGroups, ProtectingDuringAnOrganizeCancelsIt) {
    seed({region(1, {{0, 0}, {600, 500}})});
    auto controller = openBoard();
    controller->organizeState.set(OrganizeState::running(0.4, "Reading files…"));
    controller->setAISortingExcluded(true, id(1));
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
    // The idle state alone would not prove that the work was told to stop, so the flag is checked
    // too.
    EXPECT_TRUE(controller->cancelFlag()->isCancelled());
}

// Pairs a plan with the rows and the snapshot name it must lead to. The rows are written in the
// form that rows() returns.
struct RowsCase {
    const char* name;
    BoardController::RowPlan plan;
    const char* title;  // of the group; none when empty
    Lines rows;
    const char* checkpoint;
};

class RowPlans : public BoardControllerGroups, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(RowPlans, RowsFollowThePlanAfterACheckpoint) {
    const RowsCase& c = GetParam();
    CanvasItem group = region(1, {{0, 0}, {1000, 600}});
    // An empty title starts with the terminating zero, so the test fails on it and the group gets
    // no text at all. Its checkpoint then says “Untitled”.
    group.text = *c.title ? std::optional<std::string>(c.title) : std::nullopt;
    // The three dropped cards take the columns at 32, 252 and 472, so card 9 at 692 stands just to
    // the right of them.
    seed({group, file(9, {{692, 72}, {200, 214}}, id(1))});
    auto controller = openBoard();
    std::vector<std::string> paths{tree.file("g/a.jpg"), tree.file("g/doc.pdf"), tree.file("g/b.jpg")};
    // These times are noon UTC in the middle of a month, so no local time zone can move a file
    // into another month. They are set before addFiles, so the board cannot read an earlier time.
    setModified(paths[0], 1710504000);  // 2024-03-15
    setModified(paths[1], 1705320000);  // 2024-01-15
    setModified(paths[2], 1710504000);
    controller->addFiles(paths, {32, 72});
    // Empties the log, so the snapshot found below must come from arrangeRows.
    clearWrites();
    canvas->calls.clear();

    controller->arrangeRows(id(1), c.plan);
    EXPECT_EQ(rows(*controller, id(1)), c.rows);
    EXPECT_EQ(controller->document().undoName(), std::string(BoardController::title(c.plan)));
    EXPECT_TRUE(wrote(std::string("snapshot ") + c.checkpoint)) << ::testing::PrintToString(writes());
    EXPECT_EQ(canvas->calls.front(), "animateNextChange 0.6");
}

// The four cards are two images, a PDF and the seeded card 9, which matches neither kind. By month
// the newest row comes first, and card 9, which has no date, goes into a last row of its own.
INSTANTIATE_TEST_SUITE_P(
    Plans, RowPlans,
    ::testing::Values(RowsCase{"OneRow", BoardController::RowPlan::oneRow, "", {": 4 cards"}, "Before one row in “Untitled”"},
                      RowsCase{"ByKind",
                               BoardController::RowPlan::byKind,
                               "Photos",
                               {"Images: 2 cards", "PDFs: 1 cards", "Other: 1 cards"},
                               "Before rows by kind in “Photos”"},
                      RowsCase{"ByMonth",
                               BoardController::RowPlan::byMonth,
                               "Photos",
                               {"March 2024: 2 cards", "January 2024: 1 cards", "Undated: 1 cards"},
                               "Before rows by month in “Photos”"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardControllerGroups, OneRowKeepsTheReadingOrder) {
    // Card 3 stands at the left, card 2 beside it and card 4 below, so the order by ID, 2, 3, 4,
    // differs from the reading order 3, 2, 4.
    seed({region(1, {{0, 0}, {1000, 900}}), file(2, {{252, 72}, {200, 214}}, id(1)), file(3, {{32, 72}, {200, 214}}, id(1)),
          file(4, {{32, 306}, {200, 214}}, id(1))});
    auto controller = openBoard();
    controller->arrangeRows(id(1), BoardController::RowPlan::oneRow);
    std::vector<UUID> rowIDs = controller->document().rowIDs(id(1));
    ASSERT_EQ(rowIDs.size(), 1u);
    EXPECT_EQ(controller->document().gridOrder(rowIDs[0]), (std::vector<UUID>{id(3), id(2), id(4)}));
}

TEST_F(BoardControllerGroups, AddingARowToAGridMakesAnUntitledRowAndANewOneBeingEdited) {
    seed({region(1, {{0, 0}, {600, 500}}), file(2, {{32, 72}, {200, 214}}, id(1)), file(3, {{252, 72}, {200, 214}}, id(1))});
    auto controller = openBoard();
    controller->addRow(id(99));
    EXPECT_FALSE(controller->document().canUndo());

    controller->addRow(id(1));
    // A plain grid has no rows yet, so its two cards first move into an untitled row and the new,
    // empty row goes below it.
    EXPECT_EQ(rows(*controller, id(1)), (Lines{": 2 cards", "New Row: 0 cards"}));
    UUID added = controller->document().rowIDs(id(1)).back();
    EXPECT_EQ(controller->selection(), IDSet{added});
    // Editing begins last, once the new row exists and is selected, so its title can be typed at
    // once.
    EXPECT_EQ(canvas->calls.back(), "beginEditingText");
    EXPECT_EQ(canvas->ids.back(), added);
    EXPECT_EQ(controller->document().undoName(), "Add Row");

    controller->flattenRows(id(1));
    EXPECT_TRUE(controller->document().rowIDs(id(1)).empty());
    // Flattening removes both rows, the empty one included, but keeps the two cards in the group.
    EXPECT_EQ(controller->document().gridOrder(id(1)).size(), 2u);
    EXPECT_EQ(controller->document().undoName(), "Back to Grid");
}

}  // namespace
}  // namespace tesselwick
