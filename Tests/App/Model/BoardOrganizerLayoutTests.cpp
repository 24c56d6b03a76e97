/*
 * Runs the board's grouping layouts (by type, date modified, folder and project) and the guide's
 * Arrange over real files in a temporary tree, then checks what the document, the stored board,
 * the canvas and the guide end up with. Tests of the first fixture open a board whose cards are
 * already placed and saved, call organize, and then keep, revert or undo the preview. Saves are
 * held while a preview is up, so tests about storage clear the recorded writes after organize and
 * move the loop's clock forward to let the save delay run out. The parameterized fixture starts
 * from a folder whose subfolder files wait in the Inbox, and checks that one undo takes the whole
 * arrangement back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>

#include "Model/OrganizeTexts.h"
#include "SourcesFixture.h"
#include "Support/BoardControllerTestAccess.h"

namespace tesselwick {
namespace {

using testing::SourcesFixture;

class BoardOrganizerLayout : public ::testing::Test, protected SourcesFixture {
protected:
    // A board over real files of three kinds.
    std::shared_ptr<BoardController> openWithFiles() {
        // Three texts, one archive and one PDF: this is where "5 files" and "3 groups" in the
        // expected messages come from.
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.zip", "e.pdf"}) tree.file(std::string("Docs/") + name);
        auto controller = openBoard();
        controller->addSources({tree.path("Docs")}, true);
        runScans();
        // Keeping ends any preview left by adding the folder, and the five seconds outlast the
        // save delay. Clearing the writes comes last, so a test counts only what it causes itself.
        controller->keepPreview();
        loop->advance(5);
        clearWrites();
        return controller;
    }
    static std::vector<std::string> regionTitles(const BoardController& controller) {
        std::vector<std::string> titles;
        for (const auto& [id, item] : controller.document().items()) {
            // The Inbox is a region too, so it is told apart by its role. A region without a title
            // counts as an empty string, which keeps the size of the result equal to the number of
            // regions.
            if (item.kind == ItemKind::region && item.role != RegionRole::inbox) titles.push_back(item.text.value_or(""));
        }
        std::sort(titles.begin(), titles.end());
        return titles;
    }
    UUID cardOf(const BoardController& controller, const std::string& name) {
        // The card must already be on the board, because the result of the lookup is dereferenced
        // directly.
        return card(controller, "Docs/" + name)->id;
    }
    // Puts the cards into a region the user made.
    UUID userRegion(BoardController& controller, const std::vector<UUID>& cards) {
        CanvasItem region = CanvasItem::region("Mine", Rect{{5000, 5000}, {800, 800}}, std::nullopt);
        // Region and cards change in one transaction, so the grouping is a single edit. The region
        // goes in before any card names it as parent, and the cards keep their frames.
        controller.perform("Group", [&](Transaction& transaction) {
            transaction.set(region);
            for (const UUID& id : cards) transaction.update(id, [&](CanvasItem& item) { item.parentID = region.id; });
        });
        return region.id;
    }
};

TEST_F(BoardOrganizerLayout, LayingOutByTypeIsAPreviewWithItsCheckpointMessageAndCamera) {
    auto controller = openWithFiles();
    // Drops the camera calls made while the board was being set up, so those checked below come
    // from organize.
    canvas->calls.clear();
    controller->organize(LayoutStrategy::type);

    EXPECT_EQ(controller->organizeState.get(),
              OrganizeState::preview("Arranged 5 files by type into 3 groups."));
    EXPECT_TRUE(controller->savesSuspended());
    EXPECT_EQ(controller->document().undoName(), "Layout by Type");
    EXPECT_EQ(store->snapshots(record.id).at(0).label, "Before Lay Out by Type");
    EXPECT_EQ(store->snapshots(record.id).at(0).author, "You");
    EXPECT_EQ(regionTitles(*controller).size(), 3u);
    // The animation request may stand anywhere in the list, but the zoom has to be the last call,
    // after the layout's other canvas work.
    EXPECT_NE(std::find(canvas->calls.begin(), canvas->calls.end(), "animateNextChange 0.6"), canvas->calls.end());
    EXPECT_EQ(canvas->calls.back(), "zoom animated max 1.5");
    EXPECT_EQ(guide->steps, std::vector<GuideStep>{GuideStep::arrange});
}

TEST_F(BoardOrganizerLayout, EveryGroupingStrategyNamesItsEditAndMessage) {
    struct Case {
        LayoutStrategy strategy;
        std::string edit;
        std::string messageStart;
    };
    const Case cases[] = {
        {LayoutStrategy::type, "Layout by Type", "Arranged 5 files by type into "},
        {LayoutStrategy::dateModified, "Layout by Date Modified", "Arranged 5 files by date modified into "},
        {LayoutStrategy::folder, "Layout by Folder", "Arranged 5 files by folder into "},
        {LayoutStrategy::project, "Layout by Project", "Arranged 5 files by project into "},
    };
    auto controller = openWithFiles();
    // One controller serves all four cases, so from the second on organize starts while the
    // previous preview is still up. The expected message stops before the group count, which for
    // dates or projects would depend on the files' surroundings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        controller->organize(c.strategy);
        ASSERT_TRUE(controller->organizeState.get().isPreview());
        EXPECT_TRUE(controller->organizeState.get().message.starts_with(c.messageStart));
        EXPECT_EQ(controller->document().undoName(), c.edit);
    }
}

TEST_F(BoardOrganizerLayout, TheScopeFollowsTheSelectionAndTheRegionsTheUserMade) {
    auto controller = openWithFiles();
    const UUID a = cardOf(*controller, "a.txt"), b = cardOf(*controller, "b.txt");
    userRegion(*controller, {a, b});
    // The order of the scope is not part of what is tested, so both sides are sorted before they
    // are compared.
    auto sorted = [](std::vector<UUID> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    std::vector<UUID> outside = {cardOf(*controller, "c.txt"), cardOf(*controller, "d.zip"),
                                 cardOf(*controller, "e.pdf")};

    // A lone selected card does not narrow the scope. The whole board then means c, d and e: a and
    // b stay out, although a is selected, because they sit in a region the user made.
    controller->setSelection({a});
    EXPECT_EQ(sorted(controller->layoutScope()), sorted(outside));  // one selected: the whole board
    // From two selected cards on, the selection itself is the scope, and it wins over the rule
    // that keeps cards of a user's region out.
    controller->setSelection({a, b});
    EXPECT_EQ(sorted(controller->layoutScope()), sorted({a, b}));  // two inside a user region
}

TEST_F(BoardOrganizerLayout, AWalkPastTheNestingLimitThroughGeneratedRegionsCountsAsInScope) {
    auto controller = openWithFiles();
    const UUID a = cardOf(*controller, "a.txt");
    controller->perform("Nest", [&](Transaction& transaction) {
        std::optional<UUID> parent;
        // 66 generated regions above a user region: the walk never reaches it.
        for (int level = 0; level < 67; ++level) {
            CanvasItem region = CanvasItem::region("Level", Rect{{0, 0}, {10, 10}}, std::nullopt);
            region.parentID = parent;
            // Only level 0 is the user's own; levels 1 to 66 are generated, each inside the one
            // before. The card hangs on level 66, so a walk upward meets 66 generated regions
            // before the one that would exclude it.
            region.isGenerated = level > 0;
            transaction.set(region);
            parent = region.id;
        }
        transaction.update(a, [&](CanvasItem& item) { item.parentID = parent; });
    });
    std::vector<UUID> scope = controller->layoutScope();
    // Had the walk reached level 0, the card would be left out, as a and b are in the scope test
    // above. Giving up at the limit counts as finding no user region.
    EXPECT_NE(std::find(scope.begin(), scope.end(), a), scope.end());
}

TEST_F(BoardOrganizerLayout, FewerThanTwoFilesFailsAfterTheCheckpoint) {
    auto controller = openWithFiles();
    std::vector<UUID> all;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.zip", "e.pdf"}) all.push_back(cardOf(*controller, name));
    // With every card in a user's region and nothing selected, the scope is empty, which is below
    // the two files a layout needs.
    userRegion(*controller, all);
    controller->setSelection({});
    std::size_t snapshots = store->snapshots(record.id).size();

    controller->organize(LayoutStrategy::folder);
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::failed(std::string(OrganizeTexts::needTwoFiles)));
    // The checkpoint is taken before the files are counted, so even a refused layout adds one
    // snapshot. Saves must not stay held afterwards, since there is no preview to keep or revert.
    EXPECT_EQ(store->snapshots(record.id).size(), snapshots + 1);
    EXPECT_FALSE(controller->savesSuspended());
}

TEST_F(BoardOrganizerLayout, APreviewWritesNothingUntilItIsKept) {
    auto controller = openWithFiles();
    controller->organize(LayoutStrategy::type);
    // Anything organize wrote before it began to hold saves is dropped here. Then neither an
    // explicit flush nor the passing of the save delay may write.
    clearWrites();
    controller->flushSave();
    loop->advance(5);
    EXPECT_TRUE(writes().empty());

    controller->keepPreview();
    loop->advance(5);
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
    EXPECT_EQ(storedItems().size(), controller->document().items().size());
    EXPECT_FALSE(writes().empty());
    // Every held card is stored as the layout left it.
    for (const CanvasItem& stored : storedItems()) {
        EXPECT_EQ(stored.frame, controller->document().find(stored.id)->frame);
    }
}

TEST_F(BoardOrganizerLayout, RevertRestoresTheBoardAndIsSavedOnce) {
    auto controller = openWithFiles();
    // A copy, because the document's items change under the layout and are compared with this
    // state after the revert.
    const ItemMap before = controller->document().items();
    controller->organize(LayoutStrategy::type);
    clearWrites();

    controller->revertPreview();
    EXPECT_EQ(controller->document().items(), before);
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
    EXPECT_FALSE(controller->savesSuspended());
    loop->advance(5);
    // The writes were cleared after organize, so this one write belongs to the revert.
    EXPECT_EQ(boardWrites(), 1u);
    // The lookup with at() throws for an id that was not on the board before, so a generated
    // region left in the store fails the test as well as a wrong frame does.
    for (const CanvasItem& stored : storedItems()) EXPECT_EQ(stored.frame, before.at(stored.id).frame);
}

TEST_F(BoardOrganizerLayout, RevertAfterCtrlZLeavesTheUsersOwnEditAlone) {
    auto controller = openWithFiles();
    const UUID a = cardOf(*controller, "a.txt");
    // Puts an edit of the user's directly below the layout on the undo stack. A revert that simply
    // undid the latest edit would take this move back once the layout is already undone.
    controller->perform("Move", [&](Transaction& transaction) {
        transaction.update(a, [](CanvasItem& item) { item.frame.origin = {-900, -900}; });
    });
    controller->organize(LayoutStrategy::type);
    // Goes through the test access to undo in the document, so revertPreview is then called with
    // the layout's edit already gone.
    BoardControllerTestAccess::undoInDocument(*controller);  // Ctrl+Z takes the layout back
    const ItemMap afterUndo = controller->document().items();

    controller->revertPreview();  // then the bar's Undo
    EXPECT_EQ(controller->document().items(), afterUndo);
    EXPECT_EQ(controller->document().find(a)->frame.origin, (Point{-900, -900}));
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
    EXPECT_FALSE(controller->savesSuspended());
}

TEST_F(BoardOrganizerLayout, AChangeStillInTheSaveDelayIsWrittenBeforeThePreviewHoldsSaves) {
    auto controller = openWithFiles();
    const UUID a = cardOf(*controller, "a.txt");
    controller->perform("Move", [&](Transaction& transaction) {
        transaction.update(a, [](CanvasItem& item) { item.frame.origin = {-900, -900}; });
    });
    // Shorter than the save delay, so the move is still unwritten when organize starts to hold
    // saves.
    loop->advance(0.3);
    controller->organize(LayoutStrategy::type);
    loop->advance(5);
    controller->flushSave();
    auto stored = storedItems();
    auto found = std::find_if(stored.begin(), stored.end(), [&](const CanvasItem& item) { return item.id == a; });
    ASSERT_NE(found, stored.end());
    // The stored origin shows both halves of the rule: the old position would mean the move was
    // lost, and a position from the layout would mean the preview was saved.
    EXPECT_EQ(found->frame.origin, (Point{-900, -900}));
}

TEST_F(BoardOrganizerLayout, OrganizingAgainDuringAPreviewKeepsItFirst) {
    auto controller = openWithFiles();
    controller->organize(LayoutStrategy::type);
    controller->organize(LayoutStrategy::folder);
    EXPECT_TRUE(controller->organizeState.get().isPreview());
    controller->revertPreview();
    // Only the folder layout was reverted. The type layout had been kept by the second organize,
    // so its edit is on top of the undo stack again.
    EXPECT_EQ(controller->document().undoName(), "Layout by Type");
}

// The usual first folder: a few files at its top, more in subfolders that are
// included afterwards and so wait in the Inbox.
struct FirstFolder {
    std::vector<std::string> topLevel;
    std::vector<std::string> inSubfolders;
    // True from two files on, counted over both lists; with fewer, the arrangement is refused.
    bool arranges;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FirstFolder. Without it a failing case would be printed as raw bytes.
void PrintTo(const FirstFolder& folder, std::ostream* out) {
    *out << folder.topLevel.size() << " at the top, " << folder.inSubfolders.size() << " in subfolders";
}

class GuideArrange : public ::testing::TestWithParam<FirstFolder>, protected SourcesFixture {};

// The guide's Arrange refused with 59 cards on the board, or laid out two
// and left the Inbox's files where they were.
TEST_P(GuideArrange, ArrangesEveryFileCardInOneUndoableLayoutAndOnlyThenRecordsTheStep) {
    const FirstFolder& folder = GetParam();
    for (const std::string& name : folder.topLevel) tree.file("Docs/" + name);
    for (const std::string& name : folder.inSubfolders) tree.file("Docs/" + name);
    auto controller = openBoard();
    // Subfolders are left out at first and included only after a scan, so the top-level files are
    // placed before the deeper ones arrive. That order is what sends the deeper files to the
    // Inbox.
    controller->addSources({tree.path("Docs")}, false);
    runScans();
    controller->setIncludeSubfolders(sourceID(*controller, 0), true);
    runScans();
    loop->advance(5);
    // A reference, so each later read sees the document as it is at that moment.
    const BoardDocument& document = controller->document();
    // The subfolders' own cards give way to their files, which wait in the Inbox.
    ASSERT_EQ(document.inboxFiles().size(), folder.inSubfolders.size());
    guide->steps.clear();
    // Takes just parent and frame of each item, by id. Comparing two of these maps also shows
    // items added or removed, since the keys must match.
    const auto layoutOf = [&] {
        std::map<UUID, std::pair<std::optional<UUID>, Rect>> items;
        for (const auto& [id, item] : document.items()) items.emplace(id, std::pair(item.parentID, item.frame));
        return items;
    };
    const auto before = layoutOf();
    const std::optional<std::string> undoBefore = document.undoName();

    controller->arrangeForGuide();

    if (!folder.arranges) {
        EXPECT_EQ(controller->organizeState.get(), OrganizeState::failed(std::string(OrganizeTexts::needTwoFiles)));
        EXPECT_TRUE(guide->steps.empty()) << "refused, so not done";
        EXPECT_EQ(layoutOf(), before);
        return;
    }
    // Both lists count: one file at the top and three below must give "Arranged 4 files by type".
    const std::size_t files = folder.topLevel.size() + folder.inSubfolders.size();
    EXPECT_TRUE(controller->organizeState.get().isPreview());
    EXPECT_TRUE(controller->organizeState.get().message.starts_with("Arranged " + std::to_string(files) + " files by type"))
        << controller->organizeState.get().message;
    EXPECT_EQ(guide->steps, std::vector<GuideStep>{GuideStep::arrange});
    EXPECT_FALSE(document.inbox().has_value()) << "every card left the Inbox";
    std::size_t grouped = 0;
    for (const auto& [id, item] : document.items()) {
        if (item.kind != ItemKind::file) continue;
        // A card without a parent, or with one that is not in the document, gives null and stops
        // the test before the group is read.
        const CanvasItem* group = item.parentID ? document.find(*item.parentID) : nullptr;
        ASSERT_TRUE(group) << *item.path;
        EXPECT_TRUE(group->isGenerated);
        EXPECT_TRUE(group->text == "Text" || group->text == "PDFs" || group->text == "Archives") << *group->text;
        ++grouped;
    }
    // Catches file cards that went missing, which the loop alone would not notice.
    EXPECT_EQ(grouped, files);

    // One step back brings the folder's group and the Inbox as they were.
    EXPECT_EQ(document.undoName(), "Layout by Type");
    controller->undo();
    EXPECT_EQ(layoutOf(), before);
    // The undo name from before shows that the arrangement added exactly one step, even where
    // there was no name at all.
    EXPECT_EQ(document.undoName(), undoBefore);
}

// The first four folders hold 4, 4, 3 and 2 files, the last two one each. The pairs around the
// limit show that the total decides, not whether a file lies at the top or in the Inbox.
INSTANTIATE_TEST_SUITE_P(
    FirstFolders, GuideArrange,
    ::testing::Values(FirstFolder{{"README.txt"}, {"Notes/a.txt", "Notes/b.pdf", "Old/Deep/c.zip"}, true},
                      FirstFolder{{"README.txt", "plan.pdf"}, {"Notes/a.txt", "Old/Deep/c.zip"}, true},
                      FirstFolder{{}, {"Notes/a.txt", "Notes/b.pdf", "Old/c.zip"}, true},
                      FirstFolder{{"README.txt"}, {"Notes/a.txt"}, true},
                      FirstFolder{{"README.txt"}, {}, false},
                      FirstFolder{{}, {"Notes/a.txt"}, false}));

}  // namespace
}  // namespace tesselwick
