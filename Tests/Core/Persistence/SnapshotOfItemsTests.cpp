/*
 * Checks that a snapshot taken straight from a board's item map stores the same JSON, fingerprint
 * and counts as a full encoding of the same arrangement. The shared helper saves one ItemMap to
 * two boards of one database, through saveSnapshotOfItems for the first and saveSnapshot for the
 * second, and compares the rows over a separate connection. The tests edit the map between saves,
 * and their steps build on each other, because a save stores nothing when the board's newest
 * snapshot already matches. Further tests cover numbers that cannot be encoded, packing that
 * fails, and snapshots begun first and finished later.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "Canvas/Arrangement.h"
#include "StoreFixture.h"

namespace tesselwick {
namespace {

using Value = SQLiteDatabase::Value;

// Ids spread over the whole range, as random ones are, so that a board's
// items fall into many runs of the store's packing.
UUID spreadID(int n) {
    // The last two bytes hold the low 16 bits of n, which keeps apart all the numbers used here.
    // The first byte is n times 151 modulo 256: as 151 is odd, 256 numbers in a row give 256
    // different first bytes, so 0, 1 and 2 start with 0, 151 and 46.
    std::array<std::uint8_t, 16> bytes{};
    const auto k = static_cast<unsigned>(n);
    bytes[0] = static_cast<std::uint8_t>(k * 151u);
    bytes[1] = static_cast<std::uint8_t>(k * 83u + (k >> 8));
    bytes[14] = static_cast<std::uint8_t>(k >> 8);
    bytes[15] = static_cast<std::uint8_t>(k);
    return UUID(bytes);
}

// Lays the cards out 40 to a row at whole-number origins: card 41 sits at x 252 and y 306. The
// path and file id follow from n too, while the source id is the same for every card.
CanvasItem card(int n, std::optional<UUID> parent) {
    CanvasItem item = CanvasItem::file("/home/me/Scans/scan " + std::to_string(n) + ".pdf",
                                       {32.0 + (n % 40) * 220, 72.0 + (n / 40) * 234}, CanvasItem::fileCardSize,
                                       std::uint64_t(1000 + n), spreadID(900000));
    item.id = spreadID(n);
    item.parentID = parent;
    return item;
}

// One item of every kind with every field used, texts that need escaping or
// are not UTF-8, and a few hundred cards in a group.
ItemMap everyKindBoard() {
    ItemMap items;
    // std::move is only a cast, and the item is emptied by the assignment after the lookup, so
    // item.id is still whole when it serves as the key.
    auto add = [&](CanvasItem item) { items[item.id] = std::move(item); };
    CanvasItem group = CanvasItem::region("Scans \"2026\" \\ ☃", {0, 0, 9000, 6000}, CanvasColor::teal, true);
    group.id = spreadID(100000);
    group.subtitle = "line\nbreak\ttab \x01 \xff\xfe not UTF-8";
    group.excludesAISorting = true;
    add(group);
    CanvasItem inbox = CanvasItem::region("Inbox", {-500, -500, 320, 360}, std::nullopt);
    inbox.id = spreadID(100001);
    inbox.role = RegionRole::inbox;
    inbox.isCollapsed = true;
    inbox.expandedSize = Size{900.5, 400.25};
    add(inbox);
    CanvasItem row = CanvasItem::region("", {0, 100, 9000, 234}, CanvasColor::gray);
    row.id = spreadID(100002);
    row.role = RegionRole::row;
    row.parentID = group.id;
    add(row);
    CanvasItem note;
    note.id = spreadID(100003);
    note.kind = ItemKind::note;
    note.frame = {-1e6, 3.5, 200, 180};
    // The text repeats the form of a frame in the JSON, closing brackets included, so finding a
    // frame by that pattern alone could hit the text instead.
    note.text = R"(a note that says "frame":[[1,2],[3,4]] and ]])";
    note.color = CanvasColor::yellow;
    add(note);
    CanvasItem label;
    label.id = spreadID(100004);
    label.kind = ItemKind::label;
    label.frame = {10, 10, 80, 20};
    label.text = "";
    add(label);
    CanvasItem connector;
    connector.id = spreadID(100005);
    connector.kind = ItemKind::connector;
    connector.fromID = note.id;
    connector.toID = label.id;
    add(connector);
    CanvasItem marked = card(100006, std::nullopt);
    // The length is given because the bookmark starts with a zero byte, at which a plain C string
    // would end.
    marked.bookmark = std::string("\x00\x01bookmark", 10);
    marked.path = "/tmp/odd \"name\"\\ \xc3\x28.txt";
    add(marked);
    // With the seven items above this makes 707. Cards 0 to 699 are the ones the tests pick by
    // number.
    for (int n = 0; n < 700; ++n) add(card(n, group.id));
    return items;
}

// Where two texts first differ, or npos: a snapshot's text is too long to print.
std::size_t firstDifference(const std::string& a, const std::string& b) {
    // With both ends given, mismatch stops at the end of the shorter text. So "abc" against "abcd"
    // gives 3, and npos comes back only when both texts end together.
    const auto [inA, inB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return inA == a.end() && inB == b.end() ? std::string::npos : static_cast<std::size_t>(inA - a.begin());
}

// The store is declared before the two boards because their initialisers save through it. Each way
// of saving needs its own board: on a shared one, the second save would match the first and store
// nothing.
class SnapshotOfItemsTest : public ::testing::Test, protected testing::StoreFixture {
protected:
    std::unique_ptr<BoardStore> store = open();
    BoardRecord record = saved(board("Board"));
    BoardRecord reference = saved(board("Reference"));
    double at = 0;

    BoardRecord saved(BoardRecord r) {
        store->save(r);
        return r;
    }
    // Reads the file over its own connection, so the value is what was written and not what the
    // store holds in memory. The row must exist, as the first one is taken unchecked.
    Value column(const char* name, const UUID& snapshot) {
        SQLiteDatabase db(path);
        return db.query(std::string("SELECT ") + name + " FROM snapshots WHERE id = ?",
                        {Value::text(snapshot.text())})[0][0];
    }
    // The stored row's data unpacked, or as stored when it is plain JSON.
    std::string json(const UUID& snapshot) {
        std::string data = *column("data", snapshot).asBlob();
        return Compression().decompress(data).value_or(data);
    }
    // A snapshot of the board's items beside one of the full arrangement,
    // which has its own board: both store the same, or neither stores.
    void expectSameAsFullEncoding(const ItemMap& items, bool stored, const std::string& step) {
        SCOPED_TRACE(step);
        // Both saves get the same date, one later than in the last call, so the newest snapshot
        // stays at the front of the listing.
        at += 1;
        std::optional<BoardSnapshot> full =
            store->saveSnapshot(reference.id, "L", "You", Arrangement::of(items), Date{at});
        std::optional<BoardSnapshot> snapshot = store->saveSnapshotOfItems(record.id, "L", "You", items, Date{at});
        // An ASSERT returns from this helper only, so the loop in the calling test still goes on
        // to its next step.
        ASSERT_EQ(full.has_value(), stored);
        ASSERT_EQ(snapshot.has_value(), stored);
        if (!stored) return;
        EXPECT_EQ(firstDifference(json(snapshot->id), json(full->id)), std::string::npos);
        EXPECT_EQ(*column("fingerprint", snapshot->id).asText(), *column("fingerprint", full->id).asText());
        EXPECT_EQ(snapshot->files, full->files);
        EXPECT_EQ(snapshot->groups, full->groups);
        // Equal bytes are not enough: the stored data must also decode to the arrangement it was
        // made from.
        EXPECT_EQ(store->arrangement(snapshot->id), Arrangement::of(items));
    }
};

TEST_F(SnapshotOfItemsTest, EachSnapshotStoresWhatAFullEncodingStores) {
    ItemMap items = everyKindBoard();
    const UUID group = spreadID(100000), note = spreadID(100003), marked = spreadID(100006);
    // Indexing adds an empty item for an id that is missing, so an id passed here must still be on
    // the board at that step.
    auto moveBy = [&](const UUID& id, double dx, double dy) {
        items[id].frame.origin.x += dx;
        items[id].frame.origin.y += dy;
    };
    // The steps run in order on the same items, each from where the last one left off. A new
    // stacking order or bookmark alone is expected to store nothing, yet the next stored snapshot
    // must match a full encoding with the new z in it.
    struct Step {
        const char* name;
        std::function<void()> edit;
        bool stored;
    };
    const Step steps[] = {
        {"first", [] {}, true},
        {"unchanged", [] {}, false},
        {"one text", [&] { items[note].text = "\"quoted\" ]] \xff"; }, true},
        {"one origin", [&] { moveBy(spreadID(5), 220, 0); }, true},
        {"origins to odd numbers", [&] {
             // These numbers do not print at the length of the ones they replace, so the text
             // behind them shifts. Card 8 gets a new size instead of a new origin.
             items[spreadID(6)].frame.origin = {-0.5, 1e-7};
             items[spreadID(7)].frame.origin = {1e21, -123456.789};
             items[spreadID(8)].frame.size = {0.1, 1e300};
         }, true},
        {"back to whole numbers", [&] { items[spreadID(7)].frame.origin = {44, 0}; }, true},
        {"most cards move", [&] {
             // Cards 0 to 9 stay where they are, so moved and unmoved items are mixed in one save.
             for (int n = 10; n < 700; ++n) moveBy(spreadID(n), 0, 234);
         }, true},
        {"only the stacking order", [&] { items[spreadID(3)].z = 5; }, false},
        {"only a bookmark", [&] { items[marked].bookmark = "other"; }, false},
        {"the stacking order shows with the next change", [&] { moveBy(spreadID(4), 1, 1); }, true},
        {"moved and renamed at once", [&] {
             // Both items change their origin and a text in one step, so replacing the numbers of
             // the frame alone would leave the old text or path behind.
             moveBy(note, 5, 5);
             items[note].text = "renamed";
             moveBy(marked, 3, 0);
             items[marked].path = "/tmp/renamed.txt";
         }, true},
        {"one removed", [&] { items.erase(spreadID(300)); }, true},
        {"one added", [&] { items[spreadID(700)] = card(700, group); }, true},
        {"removed and added", [&] {
             // Two items go and four come, so the count changes and both ends of the id range are
             // touched at once.
             items.erase(items.begin());
             items.erase(std::prev(items.end()));
             for (int n = 701; n < 705; ++n) items[spreadID(n)] = card(n, group);
             moveBy(spreadID(20), 0, -234);
         }, true},
        {"the lowest and highest ids go", [&] {
             // Keeps the ids whose first byte is 64 to 191, about half of the board, and so cuts a
             // whole stretch off each end.
             std::erase_if(items, [](const auto& entry) {
                 return entry.first.bytes()[0] < 64 || entry.first.bytes()[0] >= 192;
             });
         }, true},
        {"grows past its runs", [&] {
             // Adds 2295 cards whose ids fall all over the range, between the ones already there.
             for (int n = 705; n < 3000; ++n) items[spreadID(n)] = card(n, group);
         }, true},
        {"a few change in the grown board", [&] {
             moveBy(spreadID(2000), 1, 0);
             items[group].text = "Renamed";
         }, true},
        {"shrinks to a few", [&] {
             // Of the first seven items, only the group, row, label and connector outlived the cut
             // by first byte, with 96, 142, 188 and 83. So the board ends with four items.
             for (int n = 0; n < 3000; ++n) items.erase(spreadID(n));
         }, true},
    };
    for (const Step& step : steps) {
        step.edit();
        expectSameAsFullEncoding(items, step.stored, step.name);
    }
}

// A board big enough that a change of most of it is packed on several threads.
TEST_F(SnapshotOfItemsTest, ManyChangedRunsStoreWhatAFullEncodingStores) {
    ItemMap items = everyKindBoard();
    const UUID group = spreadID(100000);
    for (int n = 700; n < 8000; ++n) items[spreadID(n)] = card(n, group);
    auto moveEvery = [&](int step, double dy) {
        for (int n = 0; n < 8000; n += step) {
            // Looks the card up with find, because a later step erases items and indexing would
            // bring an erased card back as an empty one.
            if (auto card = items.find(spreadID(n)); card != items.end()) card->second.frame.origin.y += dy;
        }
    };
    struct Step {
        const char* name;
        std::function<void()> edit;
    };
    const Step steps[] = {
        {"first", [] {}},
        {"all cards move", [&] { moveEvery(1, 234); }},
        {"every third moves, a few renamed", [&] {
             // 16 cards are renamed, from 5 to 7505. Some of them, such as 1005, are also
             // multiples of three and so move and change their path in the same save.
             moveEvery(3, -234);
             for (int n = 5; n < 8000; n += 500) items[spreadID(n)].path = "/tmp/renamed " + std::to_string(n);
         }},
        {"the first and last go while all move", [&] {
             items.erase(items.begin());
             items.erase(std::prev(items.end()));
             moveEvery(1, 1);
         }},
    };
    for (const Step& step : steps) {
        step.edit();
        expectSameAsFullEncoding(items, true, step.name);
    }
    // Everything moves before the one bad number goes in, so the save fails while the other
    // changes are still waiting to be stored. The save after it must hold all of them, with
    // nothing left over from the failed one.
    moveEvery(1, 1);
    items[spreadID(4000)].frame.origin.x = std::numeric_limits<double>::infinity();
    EXPECT_THROW(store->saveSnapshotOfItems(record.id, "L", "You", items, Date{at += 1}), JSONEncodeError);
    items[spreadID(4000)].frame.origin.x = 7;
    expectSameAsFullEncoding(items, true, "mended after a failed run");
}

// When one of many runs fails to pack, the whole array is stored plain, and
// packed again once it packs.
TEST_F(SnapshotOfItemsTest, OneRunFailingToPackAmongManyStoresThePlainJSON) {
    // Refuses only bytes that contain the marked path and packs the rest as usual, so one item
    // decides whether a piece of the array can be packed.
    struct PickyCodec : Compression {
        std::optional<std::string> compress(std::string_view bytes) const override {
            if (bytes.find("/refused/") != std::string_view::npos) return std::nullopt;
            return Compression::compress(bytes);
        }
    };
    store = open(std::make_shared<PickyCodec>());
    ItemMap items = everyKindBoard();
    for (int n = 700; n < 8000; ++n) items[spreadID(n)] = card(n, spreadID(100000));
    items[spreadID(3000)].path = "/refused/scan.pdf";
    expectSameAsFullEncoding(items, true, "one refused");
    EXPECT_EQ(json(store->snapshots(record.id).front().id).front(), '[');
    // Changes every item while the marked path stays, so this save meets the refusal again with
    // nothing unchanged to fall back on.
    for (auto& [id, item] : items) item.frame.origin.x += 1;
    expectSameAsFullEncoding(items, true, "still refused, all moved");
    EXPECT_EQ(json(store->snapshots(record.id).front().id).front(), '[');
    items[spreadID(3000)].path = "/tmp/scan.pdf";
    items[spreadID(3000)].frame.origin.y += 1;
    expectSameAsFullEncoding(items, true, "none refused");
    // Looks at the raw column, since the json helper unpacks and would hide whether the data was
    // packed.
    const std::string data = *column("data", store->snapshots(record.id).front().id).asBlob();
    EXPECT_TRUE(Compression::isFrame(data));
}

// Begun, then the items change, then finished: what is stored is the items
// as they were when begun, as a full encoding of them stores it, and a read
// of the history in between waits for it.
TEST_F(SnapshotOfItemsTest, ABegunSnapshotStoresTheItemsAsTheyWereWhenBegun) {
    ItemMap items = everyKindBoard();
    for (int n = 700; n < 8000; ++n) items[spreadID(n)] = card(n, spreadID(100000));
    auto moveAll = [&] {
        for (auto& [id, item] : items) item.frame.origin.y += 234;
    };
    struct Step {
        const char* name;
        std::function<void()> edit;  // before the snapshot is begun
        bool stored;
    };
    const Step steps[] = {
        {"first", [] {}, true},
        {"all moved", moveAll, true},
        {"unchanged", [] {}, false},
        {"moved, one renamed, one gone", [&] {
             moveAll();
             items[spreadID(900)].path = "/tmp/renamed.pdf";
             items.erase(spreadID(901));
         }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        // This copy is what the reference board saves later, and what the items are set back to
        // after a stored step.
        const ItemMap begun = items;
        const std::size_t listed = store->snapshots(record.id).size();
        store->beginSnapshotOfItems(record.id, "L", "You", items, Date{at += 1});
        // The change the snapshot was taken before.
        moveAll();
        items[spreadID(1000)].text = "changed meanwhile";
        items.erase(spreadID(1001));
        // Listing before finishSnapshot must already count the begun snapshot, and finishSnapshot
        // must still return it afterwards.
        EXPECT_EQ(store->snapshots(record.id).size(), listed + (step.stored ? 1 : 0));
        std::optional<BoardSnapshot> snapshot = store->finishSnapshot();
        ASSERT_EQ(snapshot.has_value(), step.stored);
        std::optional<BoardSnapshot> full =
            store->saveSnapshot(reference.id, "L", "You", Arrangement::of(begun), Date{at});
        // A step that stores nothing skips the reset below, so the next step starts from the items
        // with the changes made meanwhile.
        if (!snapshot) continue;
        ASSERT_TRUE(full);
        EXPECT_EQ(firstDifference(json(snapshot->id), json(full->id)), std::string::npos);
        EXPECT_EQ(*column("fingerprint", snapshot->id).asText(), *column("fingerprint", full->id).asText());
        EXPECT_EQ(snapshot->files, full->files);
        // Without this reset the step named unchanged would begin with moved items and store a
        // snapshot.
        items = begun;
    }
    items[spreadID(4000)].frame.origin.x = std::numeric_limits<double>::infinity();
    // Beginning does not report the number that cannot be encoded; finishSnapshot throws it. That
    // ends the snapshot, so a second finish finds none and returns nullopt.
    store->beginSnapshotOfItems(record.id, "L", "You", items, Date{at += 1});
    EXPECT_THROW(store->finishSnapshot(), JSONEncodeError);
    EXPECT_EQ(store->finishSnapshot(), std::nullopt);
}

// Labels and dates differ between the saves, so only the items decide. The reopened store has
// nothing in memory and must find the match through the database.
TEST_F(SnapshotOfItemsTest, UnchangedItemsStoreNoSecondSnapshotAlsoAfterReopening) {
    ItemMap items = everyKindBoard();
    ASSERT_TRUE(store->saveSnapshotOfItems(record.id, "A", "You", items, Date{1}));
    EXPECT_FALSE(store->saveSnapshotOfItems(record.id, "B", "You", items, Date{2}));
    store = open();
    EXPECT_FALSE(store->saveSnapshotOfItems(record.id, "C", "You", items, Date{3}));
    EXPECT_EQ(store->snapshots(record.id).size(), 1u);
}

TEST_F(SnapshotOfItemsTest, NonFiniteNumberIsRefusedAndTheNextSnapshotIsWhole) {
    ItemMap items = everyKindBoard();
    expectSameAsFullEncoding(items, true, "first");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    items[spreadID(9)].frame.origin.x = nan;  // a move, mended in the kept JSON
    EXPECT_THROW(store->saveSnapshotOfItems(record.id, "L", "You", items, Date{10}), JSONEncodeError);
    // Card 9 still holds its NaN here, so both numbers must be mended before a save can succeed.
    items[spreadID(10)].z = nan;  // any other change, encoded again
    EXPECT_THROW(store->saveSnapshotOfItems(record.id, "L", "You", items, Date{11}), JSONEncodeError);
    EXPECT_EQ(store->snapshots(record.id).size(), 1u);
    items[spreadID(9)].frame.origin.x = 12;
    items[spreadID(10)].z = 0.5;
    expectSameAsFullEncoding(items, true, "mended");
}

TEST_F(SnapshotOfItemsTest, WithoutCompressionThePlainJSONIsStored) {
    struct FailingCodec : SnapshotCodec {
        std::optional<std::string> compress(std::string_view) const override { return std::nullopt; }
        std::optional<std::string> decompress(std::string_view) const override { return std::nullopt; }
    };
    const std::shared_ptr<const SnapshotCodec> codecs[] = {nullptr, std::make_shared<FailingCodec>()};
    for (const std::shared_ptr<const SnapshotCodec>& codec : codecs) {
        store = open(codec);
        ItemMap items = everyKindBoard();
        // The second round saves to a store that has already handled this board. Each round moves
        // another card, and the second codec starts from a fresh board with card 0 moved alone, so
        // no save matches the one before it.
        for (int round = 0; round < 2; ++round) {
            items[spreadID(round)].frame.origin.x += 1;
            expectSameAsFullEncoding(items, true, codec ? "failing codec" : "no codec");
            EXPECT_EQ(json(store->snapshots(record.id).front().id).front(), '[');
        }
    }
}

// A board without snapshots is not the same as one whose newest snapshot is empty: the first save
// stores an empty array, and only the second finds a match.
TEST_F(SnapshotOfItemsTest, EmptyBoardIsAnEmptyArray) {
    expectSameAsFullEncoding({}, true, "empty");
    expectSameAsFullEncoding({}, false, "empty again");
}

}  // namespace
}  // namespace tesselwick
