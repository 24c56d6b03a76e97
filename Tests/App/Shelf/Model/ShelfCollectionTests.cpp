/*
 * Checks which lists a shelf offers for a board, and which files each one holds in what order. A
 * test adds source folders, cards, groups and dates, then calls open(), which stores the board and
 * runs the scans that read those dates. The lists are computed from the pins and the open
 * controller, and they are asked for again after each edit, since they are plain values that do
 * not follow the board. Recent and folder lists go by date, group lists by position, and pins keep
 * their given order.
 */
#include <gtest/gtest.h>

#include <functional>

#include "App/Model/SourcesFixture.h"
#include "Canvas/BoardDocument.h"
#include "Shelf/Model/PinnedFile.h"
#include "Shelf/Model/ShelfCollection.h"

namespace tesselwick {
namespace {

using Paths = std::vector<std::string>;

// Real files whose dates the test sets by file name: created, then modified
// (negative: none).
class DatedFileInfoReader final : public FileInfoReader {
public:
    // Keyed by bare file name, so files of the same name in different folders share their dates. A
    // name not listed gets 100 for both.
    std::map<std::string, std::pair<double, double>> dates;

    std::optional<FileInfo> readEntry(int directoryFD, const std::string& name, std::string path) const override {
        auto info = local_.readEntry(directoryFD, name, std::move(path));
        // A file that cannot be read stays unread; scripted dates never make one up.
        if (!info) return info;
        auto found = dates.find(name);
        auto [created, modified] = found == dates.end() ? std::pair{100.0, 100.0} : found->second;
        info->created = created < 0 ? std::nullopt : std::optional<Date>(Date{created});
        info->modified = modified < 0 ? std::nullopt : std::optional<Date>(Date{modified});
        return info;
    }

private:
    LocalFileInfoReader local_;
};

// A board over real temporary folders whose cards the test places itself, in
// a real store; scanning fills the file table with the scripted dates.
class ShelfCollectionsTest : public ::testing::Test, protected testing::SourcesFixture {
protected:
    std::shared_ptr<DatedFileInfoReader> dated = std::make_shared<DatedFileInfoReader>();
    std::vector<CanvasItem> items;
    // Ids count up from 100, so cards made later have higher ids. Lower numbers are left for items
    // a test numbers itself, such as 90 for a note or 1 for a card that must come first.
    int nextNumber = 100;

    // Has to happen before open(), whose scans read through this reader. The test keeps its own
    // pointer to it in order to set the dates.
    ShelfCollectionsTest() { fileInfoReader = dated; }

    SourceFolder& addSource(const std::string& relative, bool includeSubfolders = true) {
        record.sources.push_back(SourceFolder{UUID::random(), tree.folder(relative), std::nullopt, includeSubfolders});
        // A reference into the vector, which the next addSource may invalidate by growing it; the
        // tests copy the folder at once.
        return record.sources.back();
    }
    // A card for a file made in the tree (a folder when the name ends in ".app").
    UUID card(const std::string& relative, const SourceFolder& source, Rect frame,
              std::optional<UUID> parent = std::nullopt) {
        std::string path = relative.ends_with(".app") ? tree.folder(relative) : tree.file(relative);
        CanvasItem item = CanvasItem::file(path, frame.origin, frame.size, std::nullopt, source.id);
        // Replaces the card's own id with a numbered one, because cards at the same place are
        // listed by id and the tests need to know that order.
        item.id = testing::ControllerFixture::id(nextNumber++);
        item.parentID = parent;
        items.push_back(item);
        return item.id;
    }
    UUID group(const std::optional<std::string>& title, Rect frame, std::optional<UUID> parent = std::nullopt,
               std::optional<RegionRole> role = std::nullopt) {
        CanvasItem item = testing::ControllerFixture::region(nextNumber++, frame, role);
        // Either no title or an empty one can be passed; the list shows an empty one as
        // "Untitled".
        item.text = title;
        item.parentID = parent;
        items.push_back(item);
        return item.id;
    }
    std::shared_ptr<BoardController> open() {
        // Sources, items and dates have to be in place by now. Later changes to the board go
        // through the controller's transactions.
        seed(items);
        auto controller = openBoard(false);
        runScans();
        return controller;
    }
    Paths relative(const Paths& paths) const {
        Paths result;
        // Named with its class because this function hides the fixture's one for a single path.
        for (const std::string& path : paths) result.push_back(SourcesFixture::relative(path));
        return result;
    }
    // The result points into the given vector and is valid only as long as that vector is; null
    // when no collection has the id.
    static const ShelfCollection* find(const std::vector<ShelfCollection>& collections, const std::string& id) {
        for (const ShelfCollection& collection : collections) {
            if (collection.id() == id) return &collection;
        }
        return nullptr;
    }
};

TEST_F(ShelfCollectionsTest, WithoutABoardOnlyPinnedEvenEmpty) {
    auto collections = ShelfCollection::collections(std::vector<PinnedFile>{}, nullptr);
    ASSERT_EQ(collections.size(), 1u);
    EXPECT_EQ(collections[0], (ShelfCollection{ShelfCollection::Kind::pinned(), "Pinned", "pin", {}}));
}

TEST_F(ShelfCollectionsTest, EveryKindInOrderWithItsFilesTitlesAndSymbols) {
    // Taken by value, since adding the second source may move the first one in memory.
    SourceFolder docs = addSource("Docs");
    SourceFolder old = addSource("Old");
    // Each pair is created, then modified. Here c.txt has no creation date, d.txt has neither
    // date, and a.txt and b.txt tie on both.
    dated->dates = {{"a.txt", {300, 10}}, {"b.txt", {300, 10}}, {"c.txt", {-1, 400}}, {"d.txt", {-1, -1}},
                    {"Tool.app", {200, 20}}, {"e.txt", {500, 900}}, {"o.txt", {50, 50}}};
    UUID photos = group("Photos", Rect(0, 0, 800, 600));
    card("Docs/a.txt", docs, Rect(50, 100.4, 40, 40), photos);
    card("Docs/b.txt", docs, Rect(10, 100.2, 40, 40), photos);
    card("Docs/c.txt", docs, Rect(0, 100.6, 40, 40), photos);
    // A group inside a group: its card must count for Photos, and it gets no collection of its
    // own.
    UUID nested = group("Nested", Rect(0, 300, 400, 200), photos);
    card("Docs/d.txt", docs, Rect(10, 350, 40, 40), nested);
    UUID untitled = group("", Rect(0, 1000, 400, 400));
    card("Docs/sub/e.txt", docs, Rect(10, 1050, 40, 40), untitled);
    // Holds a note and an empty group but no file, so neither it nor Empty may appear as a
    // collection.
    UUID notesOnly = group("Notes", Rect(0, 2000, 400, 400));
    items.push_back(testing::ControllerFixture::note(90, Rect(10, 2050, 40, 40), notesOnly));
    group("Empty", Rect(10, 2200, 100, 100), notesOnly);
    UUID inbox = group("Inbox", Rect(-600, 0, 400, 400), std::nullopt, RegionRole::inbox);
    card("Docs/Tool.app", docs, Rect(-550, 50, 40, 40), inbox);
    // The only card from Old, removed again below once the scans have found its file.
    UUID oldCard = card("Old/o.txt", old, Rect(1000, 0, 40, 40));
    auto controller = open();
    // A file the scans found whose card was then removed from the board.
    controller->perform("Remove", [&](Transaction& transaction) { transaction.remove(oldCard); });

    // The first pin names a file that does not exist, and the order is not alphabetical by path
    // within the tree, so any checking or sorting would show.
    std::vector<PinnedFile> pins{{"/gone/pinned.txt", std::nullopt}, {tree.path("Docs/a.txt"), std::nullopt}};
    auto collections = ShelfCollection::collections(pins, controller.get());

    Paths ids;
    for (const auto& collection : collections) ids.push_back(collection.id());
    // Pinned, recent and inbox come first, then a collection for each source, then top-level
    // groups that hold files. The inbox group is not repeated among the groups.
    EXPECT_EQ(ids, (Paths{"pinned", "recent", "inbox", "folder-" + docs.id.text(), "folder-" + old.id.text(),
                          photos.text(), untitled.text()}));
    EXPECT_EQ(collections[0].urls, (Paths{"/gone/pinned.txt", tree.path("Docs/a.txt")}))
        << "pins are listed without looking at the disk";
    EXPECT_EQ(collections[1].kind, ShelfCollection::Kind::recent());
    EXPECT_EQ(collections[1].title, "Recent");
    EXPECT_EQ(collections[1].symbol, "clock");
    // Modified at 900, 400 and 20, then a.txt and b.txt at 10 in path order, then d.txt without a
    // date.
    EXPECT_EQ(relative(collections[1].urls),
              (Paths{"Docs/sub/e.txt", "Docs/c.txt", "Docs/Tool.app", "Docs/a.txt", "Docs/b.txt", "Docs/d.txt"}))
        << "by modification date, ties by path, no date last; the removed card's file is out";
    EXPECT_EQ(collections[2].title, "Inbox");
    EXPECT_EQ(collections[2].symbol, "tray");
    // Tool.app is also in the recent and Docs lists; being in the inbox does not take a file out
    // of the others.
    EXPECT_EQ(relative(collections[2].urls), Paths{"Docs/Tool.app"});

    EXPECT_EQ(collections[3].kind, ShelfCollection::Kind::folder(docs.id));
    EXPECT_EQ(collections[3].title, "Docs");
    EXPECT_EQ(collections[3].symbol, std::nullopt);
    // Created at 500 for e.txt; c.txt has no creation date and uses its modification date, 400;
    // a.txt and b.txt follow at 300, Tool.app at 200, and d.txt has neither.
    EXPECT_EQ(relative(collections[3].urls),
              (Paths{"Docs/sub/e.txt", "Docs/c.txt", "Docs/a.txt", "Docs/b.txt", "Docs/Tool.app", "Docs/d.txt"}))
        << "by creation date, else modification date, else last; ties by path";
    EXPECT_EQ(collections[4].title, "Old");
    EXPECT_TRUE(collections[4].urls.empty()) << "a folder without cards keeps its collection";

    EXPECT_EQ(collections[5].kind, ShelfCollection::Kind::group(photos));
    EXPECT_EQ(collections[5].title, "Photos");
    EXPECT_EQ(collections[5].symbol, std::nullopt);
    // The tops of b.txt and a.txt both round to 100, so the left edges 10 and 50 decide. The top
    // of c.txt rounds to 101, which puts it after them although its left edge is 0. In the nested
    // group, d.txt lies at 350.
    EXPECT_EQ(relative(collections[5].urls), (Paths{"Docs/b.txt", "Docs/a.txt", "Docs/c.txt", "Docs/d.txt"}))
        << "100.2 and 100.4 round alike and go by left edge; 100.6 comes after; sub-groups count";
    EXPECT_EQ(collections[6].title, "Untitled");
    EXPECT_EQ(relative(collections[6].urls), Paths{"Docs/sub/e.txt"});
}

TEST_F(ShelfCollectionsTest, ABoardWithoutAnInboxHasNoInboxCollection) {
    SourceFolder docs = addSource("Docs");
    card("Docs/a.txt", docs, Rect(0, 0, 40, 40));
    group("Inbox", Rect(-600, 0, 400, 400), std::nullopt, RegionRole::inbox);  // empty: dropped at opening
    auto controller = open();
    auto collections = ShelfCollection::collections(std::vector<PinnedFile>{}, controller.get());
    // Pinned, recent and the one source folder; the sources move up to index 2 when there is no
    // inbox.
    ASSERT_EQ(collections.size(), 3u);
    EXPECT_EQ(collections[2].id(), "folder-" + docs.id.text());
    EXPECT_EQ(collections[1].urls, Paths{tree.path("Docs/a.txt")});
}

TEST_F(ShelfCollectionsTest, FolderListsFollowTheirFolderPackagesAndLimit) {
    SourceFolder docs = addSource("Docs");
    dated->dates = {{"a.txt", {300, 10}}, {"c.txt", {-1, 400}}, {"Tool.app", {200, 20}}, {"e.txt", {500, 900}}};
    card("Docs/a.txt", docs, Rect(0, 0, 40, 40));
    card("Docs/c.txt", docs, Rect(0, 50, 40, 40));
    card("Docs/Tool.app", docs, Rect(0, 100, 40, 40));
    card("Docs/sub/e.txt", docs, Rect(0, 150, 40, 40));
    auto controller = open();
    // Borrowed pointers into the controller's table, so the controller has to stay alive while
    // they are used.
    std::vector<const FileInfo*> files;
    for (const auto& [path, info] : controller->infoByPath()) files.push_back(info.get());
    // A plain folder with a card at its path is still no file to list.
    FileInfo folder;
    folder.path = tree.path("Docs/sub");
    folder.isDirectory = true;
    // Later than all the scripted dates, so the folder would head the list if it were let through.
    // Tool.app is a directory too, but is listed as a package.
    folder.created = Date{9999};
    files.push_back(&folder);
    controller->perform("Card", [&](Transaction& transaction) {
        CanvasItem item = CanvasItem::file(folder.path, Point{0, 200}, Size{40, 40});
        item.id = UUID::random();
        transaction.set(item);
    });

    // Same folder and same id, only without its sub-folders. That is why every row expects the
    // same collection id.
    SourceFolder direct = docs;
    direct.includeSubfolders = false;
    struct Row {
        const SourceFolder* folder;
        int limit;
        Paths expected;
    };
    // By creation date, or modification date without one, the order is 500, 400, 300, 200. Leaving
    // out sub-folders drops e.txt, a limit of 2 keeps the first two after sorting, and zero or a
    // negative limit gives an empty list.
    for (const Row& row : {Row{&docs, 24, {"Docs/sub/e.txt", "Docs/c.txt", "Docs/a.txt", "Docs/Tool.app"}},
                           Row{&direct, 24, {"Docs/c.txt", "Docs/a.txt", "Docs/Tool.app"}},
                           Row{&docs, 2, {"Docs/sub/e.txt", "Docs/c.txt"}}, Row{&docs, 0, {}}, Row{&docs, -1, {}}}) {
        auto collection = ShelfCollection::latest(*row.folder, files, controller->document(), row.limit);
        EXPECT_EQ(relative(collection.urls), row.expected) << row.limit << " " << row.folder->includeSubfolders;
        EXPECT_EQ(collection.id(), "folder-" + docs.id.text());
    }
    auto recent = ShelfCollection::collections(std::vector<PinnedFile>{}, controller.get())[1];
    EXPECT_EQ(recent.urls.front(), tree.path("Docs/sub/e.txt")) << "a sub-folder's file is still recent";
}

// The document's path index keeps one card per path, and forgets the path
// when that card goes even if another still shows the file.
TEST_F(ShelfCollectionsTest, AFileTwoCardsShowIsListedOnceAndWhileEitherRemains) {
    SourceFolder docs = addSource("Docs");
    card("Docs/a.txt", docs, Rect(0, 0, 40, 40));
    card("Docs/b.txt", docs, Rect(0, 50, 40, 40));
    auto controller = open();
    // A second card for a.txt, which already has one from the start.
    UUID second = UUID::random();
    controller->perform("Card", [&](Transaction& transaction) {
        CanvasItem item = CanvasItem::file(tree.path("Docs/a.txt"), Point{100, 0}, Size{40, 40});
        item.id = second;
        transaction.set(item);
    });
    // Computes both lists afresh on each call, so the same check can be made before and after the
    // removal.
    auto recentAndFolder = [&] {
        auto collections = ShelfCollection::collections(std::vector<PinnedFile>{}, controller.get());
        return std::vector<Paths>{relative(collections[1].urls), relative(collections[2].urls)};
    };
    // Neither file has a scripted date, so both get 100 and the path decides the order.
    const std::vector<Paths> both{{"Docs/a.txt", "Docs/b.txt"}, {"Docs/a.txt", "Docs/b.txt"}};
    EXPECT_EQ(recentAndFolder(), both);
    controller->perform("Remove", [&](Transaction& transaction) { transaction.remove(second); });
    EXPECT_EQ(recentAndFolder(), both) << "the first card still shows a.txt";
}

// A group's cards come from the controller's file table, kept as the board
// changes: cards added, moved and taken out after opening count at once, and
// cards in one place read in id order whatever order they came in.
TEST_F(ShelfCollectionsTest, GroupsFollowEveryChangeAndCardsInOnePlaceGoByID) {
    SourceFolder docs = addSource("Docs");
    UUID photos = group("Photos", Rect(0, 0, 800, 600));
    // A narrow note: no grid, so nothing tidies the cards lying on one another.
    items.push_back(testing::ControllerFixture::note(90, Rect(600, 500, 40, 40), photos));
    // The group took number 100, so b.txt gets 101 and a.txt 102. Both lie at the same place, and
    // the id order is the reverse of the path order, so the two rules cannot be confused.
    UUID b = card("Docs/b.txt", docs, Rect(10, 10, 40, 40), photos);
    UUID a = card("Docs/a.txt", docs, Rect(10, 10, 40, 40), photos);
    auto controller = open();
    auto members = [&] {
        auto collections = ShelfCollection::collections(std::vector<PinnedFile>{}, controller.get());
        const ShelfCollection* found = find(collections, photos.text());
        // Copies the paths out while the vector they come from still exists; a group without files
        // has no collection and gives an empty list.
        return found ? relative(found->urls) : Paths{};
    };
    EXPECT_EQ(members(), (Paths{"Docs/b.txt", "Docs/a.txt"})) << "the lower id first";
    auto edit = [&](const std::function<void(Transaction&)>& body) { controller->perform("Edit", body); };
    edit([&](Transaction& transaction) {
        // The file is created only now, after the scans that open() ran, and lies exactly where
        // the other two do.
        CanvasItem item = CanvasItem::file(tree.file("Docs/c.txt"), Point{10, 10}, Size{40, 40});
        item.id = testing::ControllerFixture::id(1);
        item.parentID = photos;
        transaction.set(item);
    });
    EXPECT_EQ(members(), (Paths{"Docs/c.txt", "Docs/b.txt", "Docs/a.txt"})) << "a new card with the lowest id";
    // From 10 to 300, so position now outweighs its lower id and b.txt falls behind a.txt.
    edit([&](Transaction& transaction) { transaction.update(b, [](CanvasItem& item) { item.frame.origin.y = 300; }); });
    EXPECT_EQ(members(), (Paths{"Docs/c.txt", "Docs/a.txt", "Docs/b.txt"})) << "moved down";
    // Without a parent the card is still on the board, but no longer a member of Photos.
    edit([&](Transaction& transaction) { transaction.update(a, [](CanvasItem& item) { item.parentID.reset(); }); });
    EXPECT_EQ(members(), (Paths{"Docs/c.txt", "Docs/b.txt"})) << "taken out of the group";
    edit([&](Transaction& transaction) {
        // Only the path changes; the card keeps its id, place and group, so it stays last.
        transaction.update(b, [&](CanvasItem& item) { item.path = tree.file("Docs/renamed.txt"); });
    });
    EXPECT_EQ(members(), (Paths{"Docs/c.txt", "Docs/renamed.txt"})) << "a new path";
    edit([&](Transaction& transaction) { transaction.remove(testing::ControllerFixture::id(1)); });
    EXPECT_EQ(members(), Paths{"Docs/renamed.txt"}) << "removed";
    // Takes back the last edit alone: c.txt returns to the front, while the new path and the
    // earlier moves stay.
    controller->undo();
    EXPECT_EQ(members(), (Paths{"Docs/c.txt", "Docs/renamed.txt"})) << "back by undo";
}

TEST_F(ShelfCollectionsTest, ThirtyFilesKeepTheNewestTwentyFourAndEqualDatesGoByPath) {
    SourceFolder many = addSource("Many");
    for (int n = 0; n < 30; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "f%02d.txt", n);
        // The first ten files get 50 and the other twenty 100. Both dates are the same, so one
        // expected list serves for recent, which goes by modification, and for the folder, which
        // goes by creation.
        dated->dates[name] = {n < 10 ? 50.0 : 100.0, n < 10 ? 50.0 : 100.0};
        card(std::string("Many/") + name, many, Rect(n * 50, 0, 40, 40));
    }
    auto controller = open();
    auto collections = ShelfCollection::collections(std::vector<PinnedFile>{}, controller.get());
    Paths expected;
    // The twenty newer files fill places 1 to 20 in path order, and f00 to f03 take the four that
    // remain of 24.
    for (int n = 10; n < 30; ++n) expected.push_back(tree.path("Many/f" + std::to_string(n) + ".txt"));
    for (int n = 0; n < 4; ++n) expected.push_back(tree.path("Many/f0" + std::to_string(n) + ".txt"));
    EXPECT_EQ(collections[1].urls, expected) << "recent";
    EXPECT_EQ(collections[2].urls, expected) << "folder";
}

TEST(ShelfCollection, KindsCompareByCaseAndOnlyFolderAndGroupByID) {
    UUID one = UUID::random(), two = UUID::random();
    EXPECT_EQ(ShelfCollection::Kind::folder(one), ShelfCollection::Kind::folder(one));
    EXPECT_FALSE(ShelfCollection::Kind::folder(one) == ShelfCollection::Kind::folder(two));
    EXPECT_FALSE(ShelfCollection::Kind::folder(one) == ShelfCollection::Kind::group(one));
    // An id given to a kind that does not use one is ignored when comparing.
    EXPECT_EQ((ShelfCollection::Kind{ShelfCollection::Kind::Case::recent, one}), ShelfCollection::Kind::recent());
    // A group's collection id is the bare id text, while a folder's has "folder-" in front.
    EXPECT_EQ((ShelfCollection{ShelfCollection::Kind::group(one), "", std::nullopt, {}}).id(), one.text());
}

}  // namespace
}  // namespace tesselwick
