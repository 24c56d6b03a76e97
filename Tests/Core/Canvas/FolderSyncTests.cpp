/*
 * Syncs a board with real files in a temporary tree and checks which cards appear, move or go. A
 * sync has three steps: the scanner lists a folder's files, syncPlan sorts the differences from
 * the board into added, moved and removed, and applySync carries them out and returns the ids of
 * newly placed cards. The fixture keeps one document and one tree across these steps, so a case
 * changes files between two syncs and looks at the result. The last two cases use made-up file
 * lists instead, which lets them choose the inode numbers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "Canvas/BoardDocument.h"
#include "Core/Files/FixtureTree.h"
#include "Files/FolderScanner.h"
#include "Layout/CardSizing.h"
#include "Platform/LocalFileInfoReader.h"

namespace tesselwick {
namespace {

using testing::FixtureTree;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A board showing real temporary folders: scan, plan and apply as the
// controller does after every scan.
class FolderSync : public ::testing::Test {
protected:
    // Each call gives a new random id, and cards point back to it through sourceID. Make a folder
    // once and keep it: a second call for the same path would count as another owner.
    SourceFolder folder(const std::string& path, bool includeSubfolders = true) {
        SourceFolder source;
        source.id = UUID::random();
        source.path = path;
        source.includeSubfolders = includeSubfolders;
        return source;
    }

    std::vector<FileInfo> scan(const SourceFolder& source) {
        FolderScanner scanner;
        scanner.limit = 20000;
        return scanner.scan(source, reader).files;
    }

    // The scan has to come after the files were changed and just before applying, since a plan
    // describes differences from the board at that moment. Renames are carried out but don't show
    // up in the returned ids.
    std::vector<UUID> sync(const SourceFolder& source) {
        return document.applySync(document.syncPlan(source, scan(source)), source);
    }

    // Returns a reference into the document, so copy the card if it is to be compared across a
    // later edit or sync. A path with no card throws, which fails the case at once instead of
    // dereferencing an end iterator.
    const CanvasItem& cardAt(const std::string& path) {
        auto entry = document.itemByPath().find(path);
        if (entry == document.itemByPath().end()) throw std::runtime_error("no card for " + path);
        return *document.find(entry->second);
    }

    // Each id must belong to a file card still on the board, since both the lookup and the path
    // are dereferenced unchecked. The order of the ids is kept, so the result can show placement
    // order.
    std::vector<std::string> pathsOf(const std::vector<UUID>& ids) {
        std::vector<std::string> paths;
        for (const UUID& id : ids) paths.push_back(*document.find(id)->path);
        return paths;
    }

    // A rename keeps the inode, which is what lets a plan recognise the file, and it replaces a
    // file already at the target. The assertion needs a void function and leaves only this helper
    // when it fails; the calling case runs on.
    static void rename(const std::string& from, const std::string& to) {
        ASSERT_EQ(std::rename(from.c_str(), to.c_str()), 0);
    }

    FixtureTree tree;
    LocalFileInfoReader reader;
    BoardDocument document;
};

TEST_F(FolderSync, FirstSyncPacksANewGroupInPlacementOrder) {
    tree.file("Zeta.txt");
    tree.file("alpha.txt");
    tree.file("Beta");
    tree.folder("docs");
    SourceFolder source = folder(tree.root(), false);

    std::vector<UUID> placed = sync(source);

    // The folder comes before the files, and names are ordered without regard to case: plain byte
    // order would put Beta and Zeta ahead of alpha.
    EXPECT_THAT(pathsOf(placed),
                ElementsAre(tree.path("docs"), tree.path("alpha.txt"), tree.path("Beta"), tree.path("Zeta.txt")));
    const CanvasItem* group = document.find(*document.find(placed[0])->parentID);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->kind, ItemKind::region);
    EXPECT_EQ(group->text, source.name());
    EXPECT_EQ(group->color, canvasColorCycling(source.id.bytes()[0]));
    EXPECT_EQ(group->sourceID, source.id);
    EXPECT_TRUE(group->isGenerated);
    EXPECT_EQ(group->z, -1);
    EXPECT_FALSE(group->role.has_value());
    // An empty board: the group starts at the origin, four cards in three columns.
    EXPECT_EQ(group->frame.origin, (Point{0, 0}));
    // Padding of 32 on both sides, three cards of 200 and two gaps of 20 make 704, so the columns
    // start at 32, 252 and 472.
    EXPECT_EQ(group->frame.width(), 32 + 3 * 200 + 2 * 20 + 32);
    EXPECT_EQ(document.find(placed[0])->frame.origin, (Point{32, 72}));
    EXPECT_EQ(document.find(placed[1])->frame.origin, (Point{252, 72}));
    EXPECT_EQ(document.find(placed[3])->frame.origin.x, 32);  // back to the first column
    for (const UUID& id : placed) {
        const CanvasItem* card = document.find(id);
        EXPECT_EQ(card->sourceID, source.id);
        EXPECT_TRUE(card->fileID.has_value());
        EXPECT_EQ(card->z, 0);
    }
    // Sync follows the file system; it is never undone.
    EXPECT_FALSE(document.canUndo());
}

TEST_F(FolderSync, SecondFolderGoesRightOfTheContent) {
    tree.file("a/one.txt");
    tree.file("b/two.txt");
    SourceFolder first = folder(tree.path("a"));
    SourceFolder second = folder(tree.path("b"));
    sync(first);
    // Taken before the second sync, because the new group widens the content bounds. That group
    // goes 120 to the right of the old bounds, level with their top.
    Rect before = *document.contentBounds();

    std::vector<UUID> placed = sync(second);

    const CanvasItem* group = document.find(*document.find(placed[0])->parentID);
    EXPECT_EQ(group->frame.origin, (Point{before.maxX() + 120, before.minY()}));
    EXPECT_EQ(group->frame.width(), 484);  // one file: two columns
}

TEST_F(FolderSync, RenamedFileKeepsItsCardAndPlace) {
    tree.file("notes.txt");
    tree.file("other.txt");
    SourceFolder source = folder(tree.root());
    sync(source);
    CanvasItem before = cardAt(tree.path("notes.txt"));
    // The user moved the card; the move stays undoable across the sync.
    document.perform("Move", [&](Transaction& t) {
        t.update(before.id, [](CanvasItem& card) { card.frame = card.frame.offsetBy(500, 40); });
    });
    // Read again after the move, so that the checks below compare with the moved frame and not the
    // one the first sync gave.
    before = *document.find(before.id);
    rename(tree.path("notes.txt"), tree.path("renamed.txt"));

    // other.txt is in none of the three lists, as its path already has a card.
    SyncPlan plan = document.syncPlan(source, scan(source));
    ASSERT_EQ(plan.moved.size(), 1u);
    EXPECT_THAT(plan.added, IsEmpty());
    EXPECT_THAT(plan.removed, IsEmpty());
    EXPECT_THAT(document.applySync(plan, source), IsEmpty());

    // Finding the card under its new path also shows that the path index followed the rename.
    const CanvasItem& after = cardAt(tree.path("renamed.txt"));
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.frame, before.frame);
    EXPECT_EQ(after.parentID, before.parentID);
    EXPECT_EQ(after.z, before.z);
    EXPECT_EQ(after.fileID, before.fileID);
    EXPECT_FALSE(document.itemByPath().contains(tree.path("notes.txt")));
    EXPECT_EQ(document.undoName(), "Move");
}

// A path that already has a card settles the match, whatever the inode, so a file saved by writing
// a new one and renaming it over the old keeps its card. No scan ran while new.txt existed under
// that name, so it had no card to remove.
TEST_F(FolderSync, FileReplacedAtTheSamePathChangesNothing) {
    std::string path = tree.file("report.txt", "old");
    SourceFolder source = folder(tree.root());
    sync(source);
    std::string replacement = tree.file("new.txt", "new");
    rename(replacement, path);  // a new inode at the old path

    EXPECT_TRUE(document.syncPlan(source, scan(source)).isEmpty());
}

TEST_F(FolderSync, CardWithoutInodeIsReplacedWhenItsFileIsRenamed) {
    tree.file("a.txt");
    SourceFolder source = folder(tree.root());
    sync(source);
    UUID old = cardAt(tree.path("a.txt")).id;
    // Without an inode the path is the card's only link to its file. After the rename nothing ties
    // b.txt to it, so the plan has a removal and an addition instead of a move.
    document.perform("Forget inode", false, [&](Transaction& t) {
        t.update(old, [](CanvasItem& card) { card.fileID.reset(); });
    });
    rename(tree.path("a.txt"), tree.path("b.txt"));

    SyncPlan plan = document.syncPlan(source, scan(source));

    EXPECT_THAT(plan.removed, ElementsAre(old));
    ASSERT_EQ(plan.added.size(), 1u);
    EXPECT_EQ(plan.added[0].path, tree.path("b.txt"));
}

// Once a folder has cards on the board, its group isn't extended by later syncs: new files go to
// an inbox, which is made when the first of them arrives.
TEST_F(FolderSync, NewFilesOfALaterSyncLandInANewInbox) {
    tree.file("first.txt");
    SourceFolder source = folder(tree.root());
    sync(source);
    Rect content = *document.contentBounds();
    tree.file("b.txt");
    tree.file("a.txt");

    std::vector<UUID> placed = sync(source);

    EXPECT_THAT(pathsOf(placed), ElementsAre(tree.path("a.txt"), tree.path("b.txt")));
    std::optional<CanvasItem> box = document.inbox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, "Inbox");
    EXPECT_EQ(box->role, RegionRole::inbox);
    EXPECT_EQ(box->color, CanvasColor::orange);
    EXPECT_EQ(box->z, -1000);
    EXPECT_FALSE(box->isGenerated);
    // The folder's group starts at x 0, so an inbox of 704 with a gap of 120 starts at 0 - 704 -
    // 120 = -824.
    EXPECT_EQ(box->frame.origin, (Point{content.minX() - 704 - 120, content.minY()}));
    EXPECT_EQ(box->frame.width(), 704);
    EXPECT_EQ(box->frame.height(), 72 + 214 + 32);  // grown from 104 to hold one row of cards
    EXPECT_EQ(document.find(placed[0])->frame.origin, (Point{box->frame.minX() + 32, box->frame.minY() + 72}));
    auto files = document.inboxFiles();
    EXPECT_EQ(IDSet(files.begin(), files.end()), IDSet(placed.begin(), placed.end()));
}

TEST_F(FolderSync, CollapsedInboxOpensForNewFiles) {
    tree.file("first.txt");
    SourceFolder source = folder(tree.root());
    sync(source);
    tree.file("second.txt");
    sync(source);
    UUID box = document.inbox()->id;
    document.perform("Collapse", [&](Transaction& t) { document.setCollapsed(box, true, t); });
    tree.file("third.txt");

    std::vector<UUID> placed = sync(source);

    // The sync has to expand the box itself. It then holds two files, second.txt from before and
    // third.txt from now.
    EXPECT_FALSE(document.find(box)->isCollapsed);
    EXPECT_EQ(document.find(placed[0])->parentID, box);
    EXPECT_EQ(document.inboxFiles().size(), 2u);
}

// The inbox goes with the sync that takes its last card: without x.txt it still holds y.txt and
// stays, without both it is empty. The card of first.txt is in the folder's own group, so it
// doesn't keep the inbox.
TEST_F(FolderSync, EmptiedInboxGoesAwayAndAHeldOneStays) {
    tree.file("first.txt");
    SourceFolder source = folder(tree.root());
    sync(source);
    tree.file("x.txt");
    tree.file("y.txt");
    sync(source);
    ASSERT_EQ(document.inboxFiles().size(), 2u);

    ASSERT_EQ(unlink(tree.path("x.txt").c_str()), 0);
    sync(source);
    EXPECT_TRUE(document.inbox().has_value()) << "one card is still in it";

    ASSERT_EQ(unlink(tree.path("y.txt").c_str()), 0);
    sync(source);
    EXPECT_FALSE(document.inbox().has_value());
    EXPECT_FALSE(document.itemByPath().contains(tree.path("y.txt")));
}

// The move is the one recorded step and touches just the removed card. Undoing it after the sync
// would act on a card whose file is gone, so the sync takes it out of the history and nothing is
// left to undo.
TEST_F(FolderSync, RemovedCardsLeaveTheHistory) {
    tree.file("keep.txt");
    tree.file("gone.txt");
    SourceFolder source = folder(tree.root());
    sync(source);
    UUID gone = cardAt(tree.path("gone.txt")).id;
    document.perform("Move", [&](Transaction& t) {
        t.update(gone, [](CanvasItem& card) { card.frame = card.frame.offsetBy(10, 10); });
    });
    ASSERT_EQ(unlink(tree.path("gone.txt").c_str()), 0);

    sync(source);

    EXPECT_EQ(document.find(gone), nullptr);
    EXPECT_FALSE(document.canUndo());
}

// Whether a sync counts as the first depends on what the board holds, not on earlier syncs. With
// the group and its card deleted, the file gets a generated group again instead of an inbox.
TEST_F(FolderSync, FolderWhoseCardsWereDeletedSyncsAsFirstAgain) {
    tree.file("a.txt");
    SourceFolder source = folder(tree.root());
    UUID firstCard = sync(source).at(0);
    UUID firstGroup = *document.find(firstCard)->parentID;
    document.perform("Delete", [&](Transaction& t) { document.deleteItems({firstCard, firstGroup}, t); });

    std::vector<UUID> placed = sync(source);

    ASSERT_EQ(placed.size(), 1u);
    const CanvasItem* group = document.find(*document.find(placed[0])->parentID);
    EXPECT_TRUE(group->isGenerated);
    EXPECT_FALSE(document.inbox().has_value());
}

// The outer scan reaches into the inner folder, so the file already has a card when that folder is
// planned. A card at the path counts whatever its source, and the folder synced first keeps it.
TEST_F(FolderSync, OverlappingFoldersGiveAFileOneCard) {
    std::string path = tree.file("inner/shared.txt");
    SourceFolder outer = folder(tree.root());
    SourceFolder inner = folder(tree.path("inner"));
    sync(outer);

    EXPECT_TRUE(document.syncPlan(inner, scan(inner)).isEmpty());
    EXPECT_EQ(cardAt(path).sourceID, outer.id);
}

// Each plan sees just its own folder's scan. The sync of a misses the file and removes its card;
// when b is synced no card is left to move, so the file comes in as new. It goes to the inbox
// because b already has a card for stay.txt.
TEST_F(FolderSync, FileMovedBetweenFoldersIsRemovedThenAdded) {
    tree.file("a/moving.txt");
    tree.file("b/stay.txt");
    SourceFolder a = folder(tree.path("a"));
    SourceFolder b = folder(tree.path("b"));
    sync(a);
    sync(b);
    UUID old = cardAt(tree.path("a/moving.txt")).id;
    rename(tree.path("a/moving.txt"), tree.path("b/moving.txt"));

    sync(a);
    EXPECT_EQ(document.find(old), nullptr);
    std::vector<UUID> placed = sync(b);

    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(cardAt(tree.path("b/moving.txt")).sourceID, b.id);
    EXPECT_EQ(document.find(placed[0])->parentID, document.inbox()->id);
}

TEST_F(FolderSync, EmptyPlanChangesNothing) {
    tree.file("a.txt");
    SourceFolder source = folder(tree.root());
    sync(source);
    document.perform("Note", [&](Transaction& t) { t.set(CanvasItem::region("R", Rect(-900, 0, 300, 300), {})); });
    int calls = 0;
    // Set after the setup edits, so that only notices from applySync are counted.
    document.setOnChange([&](const ChangeNotice&) { ++calls; });

    EXPECT_THAT(document.applySync(SyncPlan{}, source), IsEmpty());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(document.undoName(), "Note");
}

// In-memory scans: the plan's rules without a disk.
FileInfo fileInfo(const std::string& path, std::optional<std::uint64_t> inode) {
    FileInfo info;
    info.path = path;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path becomes the
    // name.
    info.name = path.substr(path.rfind('/') + 1);
    info.fileID = inode;
    return info;
}

TEST(FolderSyncPlan, FirstSyncColumnsGrowWithTheSquareRoot) {
    struct Case {
        int files;
        int columns;
    };
    // The pairs lie on both sides of each step: 2 files take two columns and 3 take three, 5 still
    // take three and 6 four, 10 four and 11 five, 15 five and 16 six.
    for (Case c : {Case{1, 2}, {2, 2}, {3, 3}, {5, 3}, {6, 4}, {10, 4}, {11, 5}, {15, 5}, {16, 6}, {22, 6}}) {
        BoardDocument document;
        SourceFolder source{UUID::random(), "/f", std::nullopt, true};
        SyncPlan plan;
        for (int i = 0; i < c.files; ++i) plan.added.push_back(fileInfo("/f/" + std::to_string(i), i + 1));
        std::vector<UUID> placed = document.applySync(plan, source);
        const CanvasItem* group = document.find(*document.find(placed[0])->parentID);
        // Each column takes 220 with its gap, the last gap is dropped and the padding adds 64: six
        // files give four columns and 64 + 880 - 20 = 924.
        EXPECT_EQ(group->frame.width(), 64 + c.columns * 220 - 20) << c.files << " files";
    }
}

// The five cards differ in what ties them to a file. kept matches by path; renamed matches by
// inode 2 at another path and moves; the inode of vanished is on no file; orphan has neither a
// path nor an inode to match. foreign belongs to no source, yet its path is taken, so its file
// gets no second card.
TEST(FolderSyncPlan, OneCardPerInodeMovesAndTheRestAreRemoved) {
    SourceFolder source{UUID::random(), "/f", std::nullopt, true};
    CanvasItem kept = CanvasItem::file("/f/kept", {0, 0}, CardSizing::documentSize, 1, source.id);
    CanvasItem renamed = CanvasItem::file("/f/old", {0, 300}, CardSizing::documentSize, 2, source.id);
    CanvasItem vanished = CanvasItem::file("/f/vanished", {0, 600}, CardSizing::documentSize, 3, source.id);
    CanvasItem orphan = CanvasItem::file("/f/orphan", {0, 900}, CardSizing::documentSize, std::nullopt, source.id);
    CanvasItem foreign = CanvasItem::file("/f/foreign", {300, 0}, CardSizing::documentSize, 9);  // added by hand
    BoardDocument document({kept, renamed, vanished, orphan, foreign});

    // fresh has inode 103, not the vanished card's 3, so it can't pass for that file under a new
    // name.
    SyncPlan plan = document.syncPlan(source, {fileInfo("/f/kept", 1), fileInfo("/f/new-name", 2),
                                               fileInfo("/f/foreign", 9), fileInfo("/f/fresh", 3 + 100),
                                               fileInfo("/f/fresh", 3 + 100)});

    ASSERT_EQ(plan.moved.size(), 1u);
    EXPECT_EQ(plan.moved[0].id, renamed.id);
    EXPECT_EQ(plan.moved[0].info.path, "/f/new-name");
    ASSERT_EQ(plan.added.size(), 1u) << "a repeated path is added once; a foreign card's file never";
    EXPECT_EQ(plan.added[0].path, "/f/fresh");
    EXPECT_THAT(plan.removed, ElementsAre(vanished.id, orphan.id));
}

}  // namespace
}  // namespace tesselwick
