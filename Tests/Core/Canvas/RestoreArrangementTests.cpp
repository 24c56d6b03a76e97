/*
 * Checks that restoreArrangement puts a board back to a saved list of items in one undoable edit,
 * while files that arrived later stay and deleted files are not brought back. Groups, notes and
 * connectors follow the saved list, but a file card is matched by its path, so a card with a new
 * id can take over an old place. Tests on the fixture change the document through `edit` or adapt
 * the saved list, then restore and compare. The last test runs the same cycle over real folders
 * and a SQLite store.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "Canvas/BoardDocument.h"
#include "Core/Canvas/BoardFixtures.h"
#include "Core/Files/FixtureTree.h"
#include "Files/FolderScanner.h"
#include "Persistence/BoardStore.h"
#include "Platform/LocalFileInfoReader.h"

namespace tesselwick {
namespace {

using namespace testing;

CanvasItem noteAt(double x, double y) {
    CanvasItem note;
    note.id = UUID::random();
    note.kind = ItemKind::note;
    note.frame = Rect(x, y, 200, 180);
    note.text = "later";
    return note;
}

// Walks all items instead of asking inbox(), which hands back at most one region and so could not
// reveal a second Inbox.
int countInboxes(const BoardDocument& document) {
    return static_cast<int>(std::count_if(document.items().begin(), document.items().end(), [](const auto& entry) {
        return entry.second.kind == ItemKind::region && entry.second.role == RegionRole::inbox;
    }));
}

// A board with a group of two cards, a loose card and a connector, whose
// arrangement is taken before the test changes it.
class RestoreArrangement : public ::testing::Test {
protected:
    RestoreArrangement()
        : group(regionItem(Rect(0, 0, 484, 318))),
          a(card(32, 72, group.id)),
          b(card(252, 72, group.id)),
          loose(card(800, 0)),
          wire(connectorItem(a.id, loose.id)),
          document({group, a, b, loose, wire}),
          saved(document.arrangement()) {}

    // Commits the body as an undo step of its own, so a later restore is a separate step and
    // undoing it stops at the changed board.
    void edit(const BoardDocument::EditBody& body) { document.perform("Change", body); }

    // Declaration order matters, because members are initialised in it: the cards need group.id,
    // the connector needs both card ids, and `saved` is read from the finished document.
    CanvasItem group, a, b, loose, wire;
    BoardDocument document;
    std::vector<CanvasItem> saved;
};

TEST_F(RestoreArrangement, BringsBackGroupsAndPlacesAndDropsLaterItems) {
    CanvasItem note = noteAt(2000, 0);
    edit([&](Transaction& t) {
        document.deleteItems({group.id}, t);  // its cards move to the top level
        t.update(a.id, [](CanvasItem& item) { item.frame = item.frame.offsetBy(900, 900); item.z = 7; });
        t.update(b.id, [](CanvasItem& item) { item.bookmark = "bookmark-bytes"; });
        t.set(note);
    });

    // The restore commits by itself and returns the edit, so it is not wrapped in perform.
    Edit restore = document.restoreArrangement(saved, "Restore Arrangement");

    EXPECT_EQ(restore.name, "Restore Arrangement");
    EXPECT_EQ(document.find(note.id), nullptr);
    EXPECT_EQ(*document.find(group.id), group);
    EXPECT_EQ(*document.find(a.id), a);
    // Card b is compared field by field, since it keeps the bookmark set after the snapshot and
    // need not equal the original `b`.
    EXPECT_EQ(document.find(b.id)->parentID, group.id);
    EXPECT_EQ(document.find(b.id)->bookmark, "bookmark-bytes") << "restoring never changes a bookmark";
    EXPECT_EQ(*document.find(wire.id), wire);
    // The bookmark was set after `saved` was taken, so equal fingerprints also show that a
    // bookmark does not count as part of the arrangement.
    EXPECT_EQ(BoardDocument::fingerprint(document.arrangement()), BoardDocument::fingerprint(saved));
}

// Three new file cards cover the cases: one in a new group that the restore removes, one at the
// top level and one in a group that the snapshot knows. Only the first loses its parent and needs
// the Inbox.
TEST_F(RestoreArrangement, NewFilesStayUnlessTheirGroupIsGone) {
    CanvasItem later = regionItem(Rect(0, 1000, 484, 318));
    CanvasItem inLater = card(32, 1072, later.id);
    CanvasItem atTop = card(3000, 0);
    CanvasItem inGroup = card(32, 312, group.id);
    edit([&](Transaction& t) {
        t.set(later);
        t.set(inLater);
        t.set(atTop);
        t.set(inGroup);
    });

    document.restoreArrangement(saved, "Restore Arrangement");

    EXPECT_EQ(document.find(later.id), nullptr);
    std::optional<CanvasItem> box = document.inbox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(document.find(inLater.id)->parentID, box->id);
    EXPECT_EQ(*document.find(atTop.id), atTop);
    // Whole-item equality shows that the card keeps its odd y of 312: the restore does not repack
    // the group around it.
    EXPECT_EQ(*document.find(inGroup.id), inGroup);
}

// The snapshot still lists both the card and its connector, but with no card for that path on the
// board neither returns, as a connector needs both its ends.
TEST_F(RestoreArrangement, DeletedFileIsNotBroughtBackAndItsConnectorGoes) {
    edit([&](Transaction& t) { document.deleteItems({loose.id}, t); });

    document.restoreArrangement(saved, "Restore Arrangement");

    EXPECT_EQ(document.find(loose.id), nullptr);
    EXPECT_EQ(document.find(wire.id), nullptr);
    EXPECT_EQ(*document.find(a.id), a);
}

TEST_F(RestoreArrangement, FileAddedAgainTakesItsOldPlaceAndConnectors) {
    // Same path as `loose` but a fresh id and another place, so only the path can link this card
    // to the saved one.
    CanvasItem again = CanvasItem::file(*loose.path, {-500, -500}, CanvasItem::fileCardSize);
    edit([&](Transaction& t) {
        document.deleteItems({loose.id}, t);
        t.set(again);
    });

    document.restoreArrangement(saved, "Restore Arrangement");

    const CanvasItem* card = document.find(again.id);
    EXPECT_EQ(card->frame, loose.frame);
    EXPECT_EQ(card->z, loose.z);
    EXPECT_EQ(card->parentID, loose.parentID);
    const CanvasItem* connector = document.find(wire.id);
    ASSERT_NE(connector, nullptr);
    EXPECT_EQ(connector->fromID, a.id);
    // The saved connector names loose.id, so the restore has to replace that end with the id of
    // the new card.
    EXPECT_EQ(connector->toID, again.id);
}

TEST_F(RestoreArrangement, OneUndoRevertsIt) {
    CanvasItem note = noteAt(2000, 0);
    edit([&](Transaction& t) {
        document.deleteItems({group.id, loose.id}, t);
        t.set(note);
        t.set(card(0, 2000, std::nullopt));
    });
    // Taken after the edit, because undo must lead back to the changed board and not to the
    // fixture's first state.
    const ItemMap before = document.items();

    document.restoreArrangement(saved, "Restore Arrangement");
    // Guards the undo check below, which would prove nothing if the restore had changed nothing.
    ASSERT_NE(document.items(), before);
    EXPECT_EQ(document.undoName(), "Restore Arrangement");
    document.undo();

    EXPECT_EQ(document.items(), before);
    EXPECT_EQ(document.redoName(), "Restore Arrangement");
}

// The Inbox of the snapshot was removed and a new one made since: the edit
// brings the old one back, and the homeless cards go into it.
TEST_F(RestoreArrangement, NeverLeavesTwoInboxes) {
    CanvasItem oldInbox = CanvasItem::region("Inbox", Rect(-824, 0, 704, 104), CanvasColor::orange);
    oldInbox.role = RegionRole::inbox;
    oldInbox.z = -1000;
    edit([&](Transaction& t) { t.set(oldInbox); });
    std::vector<CanvasItem> withInbox = document.arrangement();
    CanvasItem later = regionItem(Rect(0, 1000, 484, 318));
    CanvasItem homeless = card(32, 1072, later.id);
    edit([&](Transaction& t) {
        document.deleteItems({oldInbox.id}, t);
        t.set(later);
        t.set(homeless);
    });
    // The old Inbox is already gone from the committed items, so ensureInbox makes one with a new
    // id, as the assertions below confirm.
    edit([&](Transaction& t) { document.ensureInbox(t); });
    ASSERT_EQ(countInboxes(document), 1);
    ASSERT_NE(document.inbox()->id, oldInbox.id);

    document.restoreArrangement(withInbox, "Restore Arrangement");

    EXPECT_EQ(countInboxes(document), 1);
    EXPECT_EQ(document.inbox()->id, oldInbox.id);
    EXPECT_EQ(document.find(homeless.id)->parentID, oldInbox.id);
}

// The note is not on the board either, so the restore creates it from the list. Unlike a deleted
// file card, a note needs nothing outside the snapshot to come back.
TEST_F(RestoreArrangement, DetachesItemsWhoseParentIsGone) {
    // A stored note inside a group that the snapshot does not hold.
    std::vector<CanvasItem> stored = saved;
    CanvasItem note = noteAt(40, 80);
    note.parentID = UUID::random();
    stored.push_back(note);

    document.restoreArrangement(stored, "Restore Arrangement");

    ASSERT_NE(document.find(note.id), nullptr);
    EXPECT_FALSE(document.find(note.id)->parentID.has_value());
    EXPECT_EQ(document.find(note.id)->frame, note.frame);
}

// Real folders and a real store: the arrangement goes through a snapshot row.
TEST(RestoreArrangementOnDisk, RestoresAStoredSnapshotAfterRenamesAndDeletions) {
    FixtureTree files;
    // A separate tree for the database keeps its file out of the folder being scanned.
    FixtureTree data;
    LocalFileInfoReader reader;
    FolderScanner scanner;
    scanner.limit = 100;
    SourceFolder source{UUID::random(), files.root(), std::nullopt, true};
    BoardDocument document;
    // Each call scans the folder afresh and plans against the document as it is then, so it has to
    // run after every change on disk that a test step relies on.
    const auto sync = [&] {
        return document.applySync(document.syncPlan(source, scanner.scan(source, reader).files), source);
    };
    files.file("a.txt");
    files.file("b.txt");
    files.file("c.txt");
    sync();
    UUID a = document.itemByPath().at(files.path("a.txt"));
    UUID c = document.itemByPath().at(files.path("c.txt"));
    CanvasItem link = connectorItem(a, c);
    document.perform("Connect", [&](Transaction& t) { t.set(link); });

    BoardStore store(data.path("Tesselwick.sqlite"));
    BoardRecord record;
    record.id = UUID::random();
    record.name = "Board";
    record.sources = {source};
    store.save(record);
    std::optional<BoardSnapshot> snapshot =
        store.saveSnapshot(record.id, "Your arrangement", "You", document.arrangement(), Date::now());
    ASSERT_TRUE(snapshot.has_value());
    // Copied by value, because find points into the document and later edits change the card.
    const CanvasItem savedA = *document.find(a);

    // Since then: a.txt was renamed (same card), c.txt deleted and made again
    // (a new card), and the user moved things about.
    ASSERT_EQ(std::rename(files.path("a.txt").c_str(), files.path("renamed.txt").c_str()), 0);
    ASSERT_EQ(unlink(files.path("c.txt").c_str()), 0);
    // This sync must come before c.txt is made again. It lets the document see the path vanish and
    // drop the card; otherwise the next scan would find the same path and the old card could stay.
    sync();
    // Moves the card away from its saved frame, so that staying put and being restored give
    // different results below.
    document.perform("Move", [&](Transaction& t) {
        t.update(a, [](CanvasItem& item) { item.frame = item.frame.offsetBy(3000, 0); item.parentID.reset(); });
    });
    files.file("c.txt");
    sync();
    UUID newC = document.itemByPath().at(files.path("c.txt"));
    ASSERT_NE(newC, c);
    EXPECT_EQ(document.find(link.id), nullptr);

    // Reads the items back from the database, so the restore works on what was stored and not on
    // the list in memory.
    std::optional<std::vector<CanvasItem>> stored = store.arrangement(snapshot->id);
    ASSERT_TRUE(stored.has_value());
    ItemMap before = document.items();
    document.restoreArrangement(*stored, "Restore Arrangement");

    // The renamed card kept its id, but its stored path is gone: it stays where it is.
    EXPECT_EQ(document.find(a)->frame, before.at(a).frame);
    // c.txt's new card takes the old card's place, and the connector follows it.
    const CanvasItem* cardC = document.find(newC);
    // The old card is no longer in the document, so its place is looked up in the stored list by
    // its former id.
    auto oldC = std::find_if(stored->begin(), stored->end(), [&](const CanvasItem& item) { return item.id == c; });
    ASSERT_NE(oldC, stored->end());
    EXPECT_EQ(cardC->frame, oldC->frame);
    EXPECT_EQ(cardC->parentID, oldC->parentID);
    const CanvasItem* connector = document.find(link.id);
    ASSERT_NE(connector, nullptr);
    EXPECT_EQ(connector->toID, newC);
    // The renamed file's card keeps its connector end, since its id is still on the board even
    // though its saved path is not.
    EXPECT_EQ(connector->fromID, a);
    EXPECT_FALSE(document.inbox().has_value()) << "the Inbox made for c.txt is not in the snapshot";
    EXPECT_EQ(savedA.parentID, document.find(newC)->parentID);

    document.undo();
    EXPECT_EQ(document.items(), before);
}

}  // namespace
}  // namespace tesselwick
