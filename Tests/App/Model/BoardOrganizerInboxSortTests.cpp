/*
 * Runs whole Inbox sorts, started by hand or automatically, and checks where the cards end up and
 * what the user is told. sortInbox takes a snapshot and starts the work; the result arrives only
 * when finishWork or runScans lets the queued jobs complete. That gap is where the tests delete a
 * card, cancel the sort or close the board. A manual sort that moves something ends as a preview
 * to keep or revert, while an automatic one is applied at once and leaves a notice.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "Model/OrganizeTexts.h"
#include "InboxFixture.h"

namespace tesselwick {
namespace {

using testing::InboxFixture;
using testing::SourcesFixture;

// The parts about new groups and leftovers appear only when their count is not zero, and one group
// is named in the singular. Files that went into new groups are not counted as filed: with 1 of 9
// filed and 3 left, the other 5 are covered by "made 2 new groups".
TEST(InboxSortMessage, PartsFollowTheCounts) {
    struct Case {
        std::size_t filed, total, made, left;
        std::string message;
    };
    const Case cases[] = {
        {3, 3, 0, 0, "Filed 3 of 3 Inbox files into existing groups."},
        {0, 4, 1, 0, "Filed 0 of 4 Inbox files into existing groups, made 1 new group."},
        {1, 9, 2, 3, "Filed 1 of 9 Inbox files into existing groups, made 2 new groups, 3 left in the Inbox."},
        {2, 3, 0, 1, "Filed 2 of 3 Inbox files into existing groups, 1 left in the Inbox."},
    };
    for (const Case& c : cases) EXPECT_EQ(OrganizeTexts::sortedInbox(c.filed, c.total, c.made, c.left), c.message);
}

class BoardOrganizerInboxSort : public ::testing::Test, protected InboxFixture {
protected:
    // The card must be on the board, as the lookup result is dereferenced unchecked.
    UUID cardOf(const std::string& name) { return card(*controller, "Docs/" + name)->id; }
    // Also needs the Inbox to exist. A sort that empties the Inbox removes it, so use this only
    // where a file is expected to stay.
    bool inInbox(const std::string& name) { return card(*controller, "Docs/" + name)->parentID == controller->document().inbox()->id; }
};

TEST_F(BoardOrganizerInboxSort, AManualSortClustersLeftoversIntoNewGroupsAsAPreview) {
    openWithInbox({"report one.txt", "report two.txt", "report three.txt"});
    ASSERT_EQ(controller->document().inboxFiles().size(), 3u);
    // The argument tells an automatic sort from a manual one; false means the user asked for it.
    // The state and the snapshot checked next are there before any queued work has run.
    controller->sortInbox(false);
    EXPECT_EQ(controller->organizeState.get(),
              OrganizeState::running(0, "Sorting 3 Inbox files on this computer…"));
    EXPECT_EQ(store->snapshots(record.id).at(0).label, "Before sorting the Inbox");
    EXPECT_EQ(store->snapshots(record.id).at(0).author, "You");
    finishWork();

    ASSERT_TRUE(controller->organizeState.get().isPreview());
    EXPECT_TRUE(controller->organizeState.get().message.starts_with("Filed 0 of 3 Inbox files into existing groups, made "));
    // Saving is held back while the preview is open, so an arrangement the user may still reject
    // is not written to the store.
    EXPECT_TRUE(controller->savesSuspended());
    EXPECT_EQ(controller->document().undoName(), "Sort Inbox");
    EXPECT_FALSE(controller->document().inbox());  // emptied, so removed
    EXPECT_EQ(canvas->calls.back(), "zoom animated max 1");

    // Reverting has to bring back the Inbox region as well as its three cards, since the sort had
    // removed it.
    controller->revertPreview();
    EXPECT_EQ(controller->document().inboxFiles().size(), 3u);
}

// The same clustering as in a manual sort, but without the preview step: the state returns to
// idle, saving is not held back, and the message goes to the notice. The snapshot carries a
// different author, so the two kinds can be told apart.
TEST_F(BoardOrganizerInboxSort, AnAutomaticSortIsAppliedAtOnceAndReportedInANotice) {
    openWithInbox({"report one.txt", "report two.txt"});
    controller->sortInbox(true);
    EXPECT_EQ(store->snapshots(record.id).at(0).author, "Automatic sorting");
    finishWork();
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
    EXPECT_FALSE(controller->savesSuspended());
    ASSERT_TRUE(controller->notice.get());
    EXPECT_TRUE(controller->notice.get()->starts_with("Filed 0 of 2 Inbox files into existing groups, made "));
}

// One file is not enough to form a group, and there is no existing group to take it. Nothing
// changes, so there is no preview to decide on, only a notice.
TEST_F(BoardOrganizerInboxSort, ASingleLeftoverStaysWithTheNotice) {
    openWithInbox({"lonely.txt"});
    controller->sortInbox(false);
    finishWork();
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
    EXPECT_EQ(controller->notice.get(), std::string(OrganizeTexts::nothingLooksLikeAGroup));
    EXPECT_TRUE(inInbox("lonely.txt"));
}

TEST_F(BoardOrganizerInboxSort, FilesMatchingRulesAreFiledByThemAlone) {
    openWithInbox({"a.txt", "b.txt"});
    UUID group;
    controller->perform("Group", [&](Transaction& transaction) {
        CanvasItem region = CanvasItem::region("Texts", Rect{{3000, 0}, {400, 400}}, std::nullopt);
        // The id is kept outside the transaction, because the rule below needs it as its target.
        group = region.id;
        transaction.set(region);
    });
    // The record is copied, extended and set again as a whole, so the new rule goes through the
    // same path as other changes to the record.
    BoardRecord changed = controller->record.get();
    // Both names contain ".txt", so the rule claims both files. The expected message has no part
    // about new groups or leftovers, which shows that nothing was passed on to clustering.
    changed.aiSorting.rules.push_back({UUID(), AISortRule::Match::nameContains, ".txt", group});
    controller->record.set(changed);

    controller->sortInbox(false);
    finishWork();
    EXPECT_EQ(controller->organizeState.get(),
              OrganizeState::preview("Filed 2 of 2 Inbox files into existing groups."));
    EXPECT_EQ(controller->document().find(cardOf("a.txt"))->parentID, group);
    EXPECT_EQ(controller->document().find(cardOf("b.txt"))->parentID, group);
}

// The group already holds three files named like the new one, so it is the obvious match. Whether
// it receives the file then depends only on its being open and unprotected.
TEST_F(BoardOrganizerInboxSort, OnlyOpenUnprotectedGroupsReceiveFiles) {
    struct Case {
        std::string name;
        bool collapsed, protectedGroup;
        bool receives;
    };
    const Case cases[] = {
        {"open group", false, false, true},
        {"collapsed group", true, false, false},
        {"protected group", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourcesFixture fixture;
        for (const char* name : {"report a.txt", "report b.txt", "report c.txt"}) fixture.tree.file(std::string("Docs/") + name);
        auto board = fixture.openBoard();
        board->addSources({fixture.tree.path("Docs")}, true);
        fixture.runScans();
        UUID group;
        board->perform("Group", [&](Transaction& transaction) {
            CanvasItem region = CanvasItem::region("Reports", Rect{{-3000, 0}, {900, 400}}, std::nullopt);
            region.isCollapsed = c.collapsed;
            if (c.protectedGroup) region.excludesAISorting = true;
            group = region.id;
            transaction.set(region);
            for (const auto& [id, item] : board->document().items()) {
                if (item.kind == ItemKind::file) transaction.update(id, [&](CanvasItem& card) { card.parentID = group; });
            }
        });
        // Created after the first scan, so the rescan treats it as new and puts it into the Inbox,
        // while the three older cards stay in the group.
        fixture.tree.file("Docs/report d.txt");
        board->rescan(SourcesFixture::sourceID(*board, 0), false);
        fixture.runScans();
        board->sortInbox(false);
        fixture.runScans();
        const CanvasItem* added = fixture.card(*board, "Docs/report d.txt");
        EXPECT_EQ(added->parentID == group, c.receives) << board->organizeState.get().message;
    }
}

// A file found by a folder's first scan goes straight onto the board and not into the Inbox, so
// there is nothing to sort here.
TEST_F(BoardOrganizerInboxSort, NothingEligibleDoesNothingAndTakesNoCheckpoint) {
    tree.file("Docs/old.txt");
    controller = openBoard();
    controller->addSources({tree.path("Docs")}, true);
    runScans();
    // Counted beforehand, so the check does not depend on how many snapshots already exist.
    std::size_t snapshots = store->snapshots(record.id).size();
    controller->sortInbox(false);
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
    EXPECT_EQ(store->snapshots(record.id).size(), snapshots);
}

TEST_F(BoardOrganizerInboxSort, CancelStopsTheSortAndItsResultIsDropped) {
    openWithInbox({"report one.txt", "report two.txt"});
    // Entering and keeping a preview leaves no hold on saving behind. The last check makes sure
    // that the cancelled sort has not left one either.
    controller->enterPreview("held");  // a hold the cancel must not touch
    controller->keepPreview();
    controller->sortInbox(false);
    const ItemMap before = controller->document().items();
    // The state turns idle at once, while the sort's work is still queued. finishWork then lets
    // that work complete, and its late result must leave the items as they were.
    controller->cancelOrganize();
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
    finishWork();
    EXPECT_EQ(controller->document().items(), before);
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
    EXPECT_FALSE(controller->savesSuspended());
}

TEST_F(BoardOrganizerInboxSort, ACardDeletedMidRunIsNeitherMovedNorCounted) {
    openWithInbox({"report one.txt", "report two.txt", "report three.txt"});
    controller->sortInbox(false);
    // Looked up before the removal, because cardOf needs the card to be on the board.
    const UUID gone = cardOf("report two.txt");
    controller->perform("Delete", [&](Transaction& transaction) { transaction.remove(gone); });
    finishWork();
    // Deleting one of the cards does not call off the sort: the others are still grouped and shown
    // as a preview, and the deleted card does not come back with the result.
    ASSERT_TRUE(controller->organizeState.get().isPreview());
    EXPECT_FALSE(controller->document().find(gone));
    const std::string& message = controller->organizeState.get().message;
    EXPECT_TRUE(message.ends_with("1 left in the Inbox.")) << message;
}

TEST_F(BoardOrganizerInboxSort, ClosingTheBoardMidRunTouchesNothing) {
    openWithInbox({"report one.txt", "report two.txt"});
    controller->sortInbox(false);
    // A copy of the items taken while the sort is running. Its work finishes only after the board
    // has closed, and must then change nothing.
    const ItemMap before = controller->document().items();
    controller->close();
    finishWork();
    EXPECT_EQ(controller->document().items(), before);
}

}  // namespace
}  // namespace tesselwick

namespace tesselwick {
namespace {

// Names for new groups come from a separate service, and its answer can be good, unusable or an
// error. In all three cases the sort ends in the same preview; only a usable name shows up on the
// board. The error is not reported.
TEST(BoardOrganizerInboxSortNaming, NewGroupsTakeCheckedNamesAndAFailureIsSilent) {
    struct Case {
        std::string name;
        NamingOutcome outcome;
        bool renamed;
    };
    const std::vector<Case> cases = {
        {"named", {{ClusterSuggestion{"Reports", std::nullopt}}, nullptr}, true},
        {"rejected", {{ClusterSuggestion{"\n", std::nullopt}}, nullptr}, false},
        {"failed", {{}, std::make_exception_ptr(std::runtime_error("offline"))}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourcesFixture fixture;
        fixture.tree.file("Docs/old.txt");
        // Keeps the callback the controller passes to the naming service, so the test decides when
        // the answer comes and what it says.
        NamingPlan::Completion answer;
        auto services = fixture.services();
        // Set before the controller is made, as that is when it is handed its services.
        services.namingPlan = [&] {
            return std::optional(NamingPlan{"namer", false, [&](std::vector<ClusterSample>, NamingPlan::Completion done) {
                                                answer = std::move(done);
                                            }});
        };
        auto controller = BoardController::make(fixture.record, fixture.store, services);
        controller->addSources({fixture.tree.path("Docs")}, true);
        fixture.runScans();
        // Added after the first scan, so only these two reach the Inbox and the message counts 2
        // files, not 3.
        fixture.tree.file("Docs/report one.txt");
        fixture.tree.file("Docs/report two.txt");
        controller->rescan(SourcesFixture::sourceID(*controller, 0), false);
        fixture.runScans();
        controller->sortInbox(false);
        fixture.runScans();
        // By now the files have been clustered and the names asked for. The sort still counts as
        // running, because it waits for the answer before it shows anything.
        ASSERT_TRUE(answer);
        EXPECT_TRUE(controller->organizeState.get().isRunning());
        // The answer is handled within this call: the preview is checked right after it, with no
        // further jobs run.
        answer(c.outcome);
        ASSERT_TRUE(controller->organizeState.get().isPreview());
        bool found = false;
        for (const auto& [id, item] : controller->document().items()) found |= item.text == "Reports";
        EXPECT_EQ(found, c.renamed);
        EXPECT_TRUE(controller->organizeState.get().message.starts_with("Filed 0 of 2"));
    }
}

}  // namespace
}  // namespace tesselwick
