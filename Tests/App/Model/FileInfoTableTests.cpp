/*
 * Checks that FileInfoTable keeps the attributes read for paths, the cards showing those paths and
 * the list of sizes to check in agreement. The fixture pairs the table with a plain item map,
 * changes the map first, then tells the table, and works out the expected answers from the map by
 * direct lookup. Two tests run scripted steps, each building on the state the former left, so
 * their order matters. The others aim at edges: replaced attributes, batches against single
 * changes, and walks of many lengths.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Model/FileInfoTable.h"

namespace tesselwick {
namespace {

// The name is what follows the last slash: "/a" gives "a". Without a slash, npos + 1 wraps to 0
// and the whole path is the name.
FileInfo infoAt(const std::string& path, std::int64_t size) {
    FileInfo info;
    info.path = path;
    info.name = path.substr(path.rfind('/') + 1);
    info.size = size;
    return info;
}

// The id depends on n alone, so card(n, std::nullopt).id finds card n whatever path it has taken
// since. n must be a single digit: eleven zeros and one digit fill the last group of the id.
CanvasItem card(int n, std::optional<std::string> path) {
    CanvasItem item = CanvasItem::file(path.value_or(""), Point{0, 0}, CanvasItem::fileCardSize);
    item.id = UUID::parse("00000000-0000-4000-8000-" + std::string(11, '0') + std::to_string(n)).value();
    // Makes a missing path missing again, as the factory was given an empty string in its place.
    item.path = std::move(path);
    return item;
}

// Keeps the table told of every item as an owner must, and checks each
// known id against what a lookup by path gives.
class FileInfoTableSteps : public ::testing::Test {
public:
    // Public because the steps reach these through a FileInfoTableSteps&, which a derived test
    // class may not do with protected members.
    FileInfoTable table;
    ItemMap items;

    // The table gets the address of the stored item, not of the parameter, which has been moved
    // from and dies on return. The id is copied before that move.
    void put(CanvasItem item) {
        UUID id = item.id;
        items.insert_or_assign(id, std::move(item));
        table.cardChanged(id, &items.at(id));
    }
    void drop(int n) {
        UUID id = card(n, std::nullopt).id;
        items.erase(id);
        table.cardChanged(id, nullptr);
    }
    // Numbers up to `ids` that have no item are checked too: they must come back as no file card
    // and without attributes.
    void expectInStep(int ids) const {
        for (int n = 1; n <= ids; ++n) {
            UUID id = card(n, std::nullopt).id;
            auto item = items.find(id);
            bool isFile = item != items.end() && item->second.kind == ItemKind::file;
            const FileInfo* byPath = isFile && item->second.path ? table.find(*item->second.path) : nullptr;
            FileInfoTable::Card found = table.card(id);
            EXPECT_EQ(found.isFile, isFile) << n;
            // Compares addresses, not contents: the card must give the very object find gives, so
            // a stale copy with equal values fails too.
            EXPECT_EQ(found.info ? found.info->get() : nullptr, byPath) << n;
        }
        EXPECT_EQ(visited(), shown());
        EXPECT_EQ(listedCards(), fileCards());
    }
    // Each file card as the items have it: id, parent, top left and path.
    using CardLine = std::tuple<UUID, std::optional<UUID>, double, double, std::optional<std::string>>;
    // The size is not part of the line, so a wrong size would not show here.
    std::set<CardLine> fileCards() const {
        std::set<CardLine> cards;
        for (const auto& [id, item] : items) {
            if (item.kind != ItemKind::file) continue;
            cards.insert({id, item.parentID, item.frame.minX(), item.frame.minY(), item.path});
        }
        return cards;
    }
    std::set<CardLine> listedCards() const {
        std::set<CardLine> cards;
        for (const FileInfoTable::FileCard& card : table.fileCards()) {
            std::optional<std::string> path;
            if (card.path) path = std::string(*card.path);
            EXPECT_TRUE(cards.insert({card.id, card.parentID, card.topLeft.x, card.topLeft.y, path}).second)
                << "listed twice";
        }
        return cards;
    }
    // The read attributes of the paths file cards show, each path once.
    std::multiset<const FileInfo*> shown() const {
        std::set<std::string> paths;
        std::multiset<const FileInfo*> infos;
        for (const auto& [id, item] : items) {
            // The insert stands last in the condition, so a note is skipped before it can claim a
            // path that a file card shows.
            if (item.kind != ItemKind::file || !item.path || !paths.insert(*item.path).second) continue;
            if (const FileInfo* info = table.find(*item.path)) infos.insert(info);
        }
        return infos;
    }
    // A multiset, so that a file visited twice differs from one visited once.
    std::multiset<const FileInfo*> visited() const {
        std::multiset<const FileInfo*> infos;
        table.forEachCardFile([&](const FileInfo& info) { infos.insert(&info); });
        return infos;
    }
};

TEST_F(FileInfoTableSteps, CardsFollowTheirPathsAttributesWhateverChangesFirst) {
    struct Step {
        const char* what;
        std::function<void(FileInfoTableSteps&)> run;
    };
    // When card 3 goes to /c, cards 1 and 2 both show /b. That leaves /a with attributes but no
    // card, and the walk must pass it over.
    const std::vector<Step> steps = {
        {"attributes before the card", [](auto& t) { t.table.set("/a", infoAt("/a", 1)); t.put(card(1, "/a")); }},
        {"card before the attributes", [](auto& t) { t.put(card(2, "/b")); t.table.set("/b", infoAt("/b", 2)); }},
        {"a second card of one path", [](auto& t) { t.put(card(3, "/a")); }},
        {"replaced attributes", [](auto& t) { t.table.set("/a", infoAt("/a", 10)); }},
        {"attributes forgotten", [](auto& t) { t.table.erase("/a"); }},
        {"and read again", [](auto& t) { t.table.set("/a", infoAt("/a", 11)); }},
        {"a card renamed", [](auto& t) { t.put(card(1, "/b")); }},
        {"a card moved into a group", [](auto& t) {
             CanvasItem moved = card(3, "/a");
             moved.frame = Rect{{-40, 250}, {200, 214}};
             // No item has the id of card 9; the parent is compared as a bare value.
             moved.parentID = card(9, std::nullopt).id;
             t.put(moved);
         }},
        {"the last card of a path renamed away", [](auto& t) { t.put(card(3, "/c")); }},
        {"the old path read again", [](auto& t) { t.table.set("/a", infoAt("/a", 12)); }},
        {"a card without a path", [](auto& t) { t.put(card(4, std::nullopt)); }},
        {"which gets one", [](auto& t) { t.put(card(4, "/b")); }},
        {"a card turned into a note", [](auto& t) {
             CanvasItem note = card(2, "/b");
             // The note keeps its path, so the kind alone must take it off the file cards.
             note.kind = ItemKind::note;
             t.put(note);
         }},
        {"and back", [](auto& t) { t.put(card(2, "/b")); }},
        {"several forgotten at once",
         [](auto& t) { t.table.eraseIf([](const std::string& path, const FileInfo&) { return path != "/c"; }); }},
        {"a card removed", [](auto& t) { t.drop(1); }},
        {"its path read again", [](auto& t) { t.table.set("/b", infoAt("/b", 3)); }},
        {"every card entered afresh", [](auto& t) { t.table.setCards(t.items); }},
        {"cards removed after that", [](auto& t) { t.drop(2); t.drop(4); t.drop(3); }},
        {"their paths read and forgotten", [](auto& t) { t.table.set("/c", infoAt("/c", 4)); t.table.erase("/b"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run(*this);
        // The steps use cards 1 to 4; 5 is an id the table is never told of.
        expectInStep(5);
    }
}

TEST_F(FileInfoTableSteps, AttributesTakenStayAsTheyWereWhenReplacedOrForgotten) {
    table.set("/a", infoAt("/a", 1));
    put(card(1, "/a"));
    // Copies the handle itself, not the pointer to it that card() gives. The set below must put a
    // new object in place rather than write into the old one, or `taken` would read 2.
    FileInfoTable::Shared taken = *table.card(card(1, std::nullopt).id).info;
    table.set("/a", infoAt("/a", 2));
    EXPECT_EQ(taken->size, 1);
    EXPECT_EQ((*table.card(card(1, std::nullopt).id).info)->size, 2);
    table.erase("/a");
    EXPECT_EQ(taken->size, 1);
}

// Whatever can change the size a card calls for puts the card on the list of
// sizes to check; a path several cards have shown puts every card on it.
TEST_F(FileInfoTableSteps, CardsWhoseSizeMayHaveChangedAreListedUntilChecked) {
    struct Step {
        const char* what;
        std::function<void(FileInfoTableSteps&)> run;
        std::optional<std::set<int>> toCheck;  // none: every card
    };
    auto moved = [](int n, const char* path) {
        CanvasItem item = card(n, path);
        item.frame = Rect{{300, 40}, {200, 214}};
        return item;
    };
    // The first read of /a lists card 1, the one card showing it. Once card 3 has shown /a too, a
    // read of it calls for every card, and still does after card 3 has gone to /c.
    const std::vector<Step> steps = {
        {"a new card", [](auto& t) { t.put(card(1, "/a")); }, std::set<int>{1}},
        {"its path read", [](auto& t) { t.table.set("/a", infoAt("/a", 1)); }, std::set<int>{1}},
        {"a path no card shows read", [](auto& t) { t.table.set("/z", infoAt("/z", 1)); }, std::set<int>{}},
        {"a card moved twice", [&](auto& t) { t.put(moved(1, "/a")); t.put(card(1, "/a")); }, std::set<int>{1}},
        {"a card with its own path", [](auto& t) { t.put(card(2, "/b")); }, std::set<int>{2}},
        {"its path read", [](auto& t) { t.table.set("/b", infoAt("/b", 2)); }, std::set<int>{2}},
        {"and forgotten", [](auto& t) { t.table.erase("/b"); }, std::set<int>{2}},
        {"a path never read forgotten", [](auto& t) { t.table.erase("/b"); }, std::set<int>{}},
        {"read again", [](auto& t) { t.table.set("/b", infoAt("/b", 3)); }, std::set<int>{2}},
        {"several forgotten at once", [](auto& t) { t.table.eraseIf([](const std::string&, const FileInfo&) { return true; }); },
         std::set<int>{1, 2}},
        {"a second card of a path", [](auto& t) { t.put(card(3, "/a")); }, std::set<int>{3}},
        {"the shared path read", [](auto& t) { t.table.set("/a", infoAt("/a", 3)); }, std::nullopt},
        {"one of its cards renamed away", [](auto& t) { t.put(card(3, "/c")); }, std::set<int>{3}},
        {"the once shared path read", [](auto& t) { t.table.set("/a", infoAt("/a", 4)); }, std::nullopt},
        {"a card removed", [](auto& t) { t.drop(1); }, std::set<int>{}},
        {"a note changed", [](auto& t) {
             CanvasItem note = card(4, "/d");
             note.kind = ItemKind::note;
             t.put(note);
         }, std::set<int>{}},
        {"every card entered afresh", [](auto& t) { t.table.setCards(t.items); }, std::nullopt},
        {"nothing changed", [](auto&) {}, std::set<int>{}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run(*this);
        EXPECT_EQ(table.allSizesToCheck(), !step.toCheck.has_value());
        // When every card is to be checked, the single ids are not compared.
        if (step.toCheck) {
            IDSet expected;
            for (int n : *step.toCheck) expected.insert(card(n, std::nullopt).id);
            EXPECT_EQ(table.sizesToCheck(), expected);
        }
        // Empties the list, so the next step's expectation covers that step alone.
        table.sizesChecked();
        EXPECT_FALSE(table.allSizesToCheck());
        EXPECT_TRUE(table.sizesToCheck().empty());
    }
}

// Card 2 is put twice but handed once, card 3 has no path, and card 4 is gone before the taking:
// cards 1, 2 and 3 remain.
TEST_F(FileInfoTableSteps, TakingTheSizesToCheckHandsEachListedCardWithItsAttributesOnce) {
    table.set("/a", infoAt("/a", 1));
    CanvasItem resized = card(1, "/a");
    resized.frame = Rect{{10, 20}, {333, 77}};
    put(resized);
    put(card(2, "/b"));
    put(card(3, std::nullopt));
    put(card(2, "/b"));
    put(card(4, "/d"));
    drop(4);
    auto idOf = [](int n) { return card(n, std::nullopt).id; };
    std::map<UUID, std::pair<Size, const FileInfo*>> handed;
    // The ids for which the callback answers true are returned. Card 1 alone has attributes, so it
    // alone is picked though three are handed.
    const IDSet picked = table.takeSizesToCheck([&](const FileInfoTable::FileCard& given, const FileInfo* info) {
        EXPECT_TRUE(handed.emplace(given.id, std::pair{given.size, info}).second) << "handed twice";
        return info != nullptr;
    });
    EXPECT_EQ(picked, IDSet{idOf(1)});
    ASSERT_EQ(handed.size(), 3u) << "the removed card is not handed";
    // The size handed is that of the card's own frame, 333 by 77, and the attributes are the
    // object find gives.
    EXPECT_EQ(handed.at(idOf(1)), (std::pair<Size, const FileInfo*>{{333, 77}, table.find("/a")}));
    EXPECT_EQ(handed.at(idOf(2)), (std::pair<Size, const FileInfo*>{CanvasItem::fileCardSize, nullptr}));
    EXPECT_EQ(handed.at(idOf(3)).second, nullptr);
    EXPECT_TRUE(table.sizesToCheck().empty());
    // Nothing differs from the last put of card 2; being told of it again is enough to list it.
    put(card(2, "/b"));
    EXPECT_EQ(table.sizesToCheck(), IDSet{idOf(2)}) << "listed again once changed after the taking";
}

// The walk reads a few files ahead of its visits: however many files there
// are against that distance, each is visited once.
TEST_F(FileInfoTableSteps, TheWalkVisitsEveryShownFileOnceWhateverTheirNumber) {
    // Neighbouring counts such as 11, 12 and 13 would show a walk that drops or repeats files at
    // its end.
    for (int files : {0, 1, 3, 4, 5, 11, 12, 13, 24, 25, 100}) {
        SCOPED_TRACE(files);
        // Takes the last round's cards out, so the attributes below are set while no card shows
        // their paths.
        table.setCards({});
        items.clear();
        for (int n = 0; n < files; ++n) {
            std::string path = "/f" + std::to_string(n);
            table.set(path, infoAt(path, n));
            CanvasItem item = CanvasItem::file(path, Point{0, 0}, CanvasItem::fileCardSize);
            items.emplace(item.id, item);
        }
        // A card without attributes: with 12 files there are 13 cards and must be 12 visits; with
        // 0 files, none.
        CanvasItem unread = CanvasItem::file("/unread", Point{0, 0}, CanvasItem::fileCardSize);
        items.emplace(unread.id, unread);
        table.setCards(items);
        // Checked apart from shown(), which relies on the table's own find and would miss lost
        // attributes along with the walk.
        EXPECT_EQ(visited().size(), static_cast<std::size_t>(files));
        EXPECT_EQ(visited(), shown());
    }
}

TEST_F(FileInfoTableSteps, ABoardWithoutFileCardsHasNoSizeToCheck) {
    CanvasItem note = card(1, "/a");
    note.kind = ItemKind::note;
    items.emplace(note.id, note);
    // With file cards this call would mark every card for checking; with a note alone it must not,
    // so that the card put next is listed by its id.
    table.setCards(items);
    EXPECT_FALSE(table.allSizesToCheck());
    EXPECT_TRUE(table.sizesToCheck().empty());
    put(card(2, "/b"));
    EXPECT_EQ(table.sizesToCheck(), IDSet{card(2, std::nullopt).id});
}

// Told of many items at once, the table ends as if told of each in turn,
// however the batch compares with how far ahead it reads.
TEST(FileInfoTable, ManyItemsChangedAtOnceEndAsIfChangedOneByOne) {
    for (int count : {0, 1, 7, 8, 9, 30}) {
        SCOPED_TRACE(count);
        FileInfoTable batched, single;
        for (FileInfoTable* table : {&batched, &single}) table->set("/shared", infoAt("/shared", 1));
        ItemMap items;
        std::vector<UUID> ids;
        for (int n = 0; n < count; ++n) {
            // In the batch of 30, card 10 shares /f0 with card 0, card 5 ends as /shared, card 17
            // loses its path, and 13 is a note that keeps /shared. Attributes exist for /shared
            // only.
            std::optional<std::string> path = "/f" + std::to_string(n % 5 == 0 ? 0 : n);
            if (n % 4 == 1) path = "/shared";
            if (n % 9 == 8) path.reset();
            CanvasItem item = CanvasItem::file(path.value_or(""), Point{double(n), 0}, CanvasItem::fileCardSize);
            item.path = path;
            if (n % 7 == 6) item.kind = ItemKind::note;
            ids.push_back(item.id);
            items.emplace(item.id, item);
        }
        std::vector<FileInfoTable::ChangedItem> changes;
        bool anyOneByOne = false;
        for (const UUID& id : ids) {
            // The map is complete by now, so no later insert can invalidate these pointers.
            changes.emplace_back(id, &items.at(id));
            // The call stands before the ||, so it runs for each item; the other way round, the
            // first true would keep the rest from `single`.
            anyOneByOne = single.cardChanged(id, &items.at(id)) || anyOneByOne;
        }
        // Must not count as a change: for a count of 0 it is the whole batch, and the answer has
        // to be false.
        changes.emplace_back(UUID::random(), nullptr);  // an item that went, never a card here
        EXPECT_EQ(batched.cardsChanged(changes), anyOneByOne);
        EXPECT_EQ(batched.sizesToCheck(), single.sizesToCheck());
        EXPECT_EQ(batched.fileCards().size(), single.fileCards().size());
        for (const UUID& id : ids) {
            FileInfoTable::Card a = batched.card(id), b = single.card(id);
            EXPECT_EQ(a.isFile, b.isFile);
            // Only presence is compared, as each table holds attributes of its own.
            EXPECT_EQ(a.info != nullptr, b.info != nullptr);
        }
        std::vector<FileInfoTable::ChangedItem> gone;
        for (const UUID& id : ids) gone.emplace_back(id, nullptr);
        // Item 0 is a file card, so the earlier answer is true for each batch but the empty one,
        // from which no card leaves either.
        EXPECT_EQ(batched.cardsChanged(gone), anyOneByOne) << "the file cards leave";
        EXPECT_TRUE(batched.fileCards().empty());
        EXPECT_NE(batched.find("/shared"), nullptr) << "read attributes stay";
    }
}

// A card that only moved keeps its path, attributes and size: the table
// follows where it lies and queues nothing. A card renamed in the same batch
// is still followed in full.
TEST_F(FileInfoTableSteps, MovedOnlyCardsQueueNothingWhileOtherChangesInTheBatchStillCount) {
    for (int n = 1; n <= 3; ++n) put(card(n, "/" + std::to_string(n)));
    // Empties the list the three puts filled, or the moves could not be seen to queue nothing.
    table.sizesChecked();
    // The ids passed here already have items, so the map overwrites in place and the pointers
    // taken earlier in the loop stay good.
    auto batch = [&](std::vector<CanvasItem> changed, const std::vector<UUID>& movedOnly) {
        std::vector<FileInfoTable::ChangedItem> changes;
        for (CanvasItem& item : changed) {
            const UUID id = item.id;
            items.insert_or_assign(id, std::move(item));
            changes.emplace_back(id, &items.at(id));
        }
        return table.cardsChanged(changes, movedOnly);
    };
    // Moves from the card's starting place, not from where it last lay: card 1 ends 900 away, not
    // 1200.
    auto movedBy = [](int n, const std::string& path, double dx) {
        CanvasItem item = card(n, path);
        item.frame = item.frame.offsetBy(dx, 40);
        return item;
    };

    EXPECT_FALSE(batch({movedBy(1, "/1", 300), movedBy(3, "/3", 600)}, {card(1, {}).id, card(3, {}).id}));
    EXPECT_FALSE(table.allSizesToCheck());
    EXPECT_TRUE(table.sizesToCheck().empty());
    // Nothing was queued, yet the new places must have reached the table, which the comparison of
    // top left corners shows.
    expectInStep(3);

    // Card 2 is renamed between two moved cards.
    EXPECT_TRUE(batch({movedBy(1, "/1", 900), card(2, "/renamed"), movedBy(3, "/3", 50)},
                      {card(1, {}).id, card(3, {}).id}));
    // Card 2 is not named in movedOnly, so it is queued while its moved neighbours are not.
    EXPECT_EQ(table.sizesToCheck(), IDSet{card(2, {}).id});
    // Read after the rename, so card 2 gets these attributes only if the table took over its new
    // path.
    table.set("/renamed", infoAt("/renamed", 5));
    expectInStep(3);
}

TEST_F(FileInfoTableSteps, OnlyFileCardsAreFileCards) {
    CanvasItem region = CanvasItem::region("Group", Rect{{0, 0}, {400, 400}}, std::nullopt);
    table.cardChanged(region.id, &region);
    EXPECT_FALSE(table.card(region.id).isFile);
    // An id the table was never told of gets the same answer as the region, not an error.
    EXPECT_FALSE(table.card(UUID::random()).isFile);
}

}  // namespace
}  // namespace tesselwick
