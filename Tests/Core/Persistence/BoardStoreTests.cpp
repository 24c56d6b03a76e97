/*
 * Checks a store that keeps boards, their items, snapshots and file signals in one SQLite
 * database, by writing through it and comparing what it reads back. Several tests also open a
 * second connection on the same `path`, to plant rows the store would not write itself or to see
 * what really lies in the tables. Items refer to their board by foreign key, so a board is saved
 * before its items. A small suite at the end checks the JSON form of a board record without a
 * database.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <limits>

#include "Map/ImageFeatures.h"
#include "StoreFixture.h"

namespace tesselwick {
namespace {

using Value = SQLiteDatabase::Value;

// gtest builds a new fixture object for each test, so no test sees the rows of another.
class BoardStoreTest : public ::testing::Test, protected testing::StoreFixture {
protected:
    // Base classes are built before members, so the fixture's `path` is ready when open() runs.
    // Opening also creates the tables, which lets putBoardRow insert before the store has saved
    // anything.
    std::unique_ptr<BoardStore> store = open();

    // Writes a row past the store's own encoder, so a test can plant JSON that save() would not
    // produce. The text is bound as a blob, the kind the store reads back; the connection closes
    // when the call returns.
    void putBoardRow(const UUID& id, const std::string& json) {
        SQLiteDatabase db(path);
        db.execute("INSERT INTO boards (id, data) VALUES (?, ?)", {Value::text(id.text()), Value::blob(json)});
    }
    // Counts on a connection of its own, so it sees only what the store has committed. A table
    // name cannot be bound as a parameter, hence the joined SQL. count(*) gives one integer row
    // even for an empty table, so the dereference holds.
    std::int64_t rowCount(const std::string& table) {
        SQLiteDatabase db(path);
        return *db.query("SELECT count(*) FROM " + table)[0][0].asInteger();
    }
};

TEST_F(BoardStoreTest, BoardsRoundTripAndListBySortIndexThenCreated) {
    // The numbers are sort index, then creation time. a has index 0, b1 and b2 share 1 and are
    // told apart by 5 before 20, and c has 2. They are saved as c, a, b2, b1, so the order of
    // insertion cannot give the expected list by chance.
    BoardRecord c = board("C", 2, 10), a = board("A", 0, 30), b2 = board("B2", 1, 20), b1 = board("B1", 1, 5);
    c.camera = Camera(Point{-12.5, 40}, 0.5);
    c.newFiles = NewFileHandling::autoSort;
    c.aiSorting.onlyInbox = true;
    c.aiSorting.rules.push_back({UUID::random(), AISortRule::Match::fileType, "image", std::nullopt});
    SourceFolder source;
    source.id = UUID::random();
    source.path = "/home/me/Pictures";
    // The length is given because the first byte is zero; without it the string would be built
    // empty.
    source.bookmark = std::string("\x00\x01", 2);
    source.includeSubfolders = false;
    c.sources.push_back(source);
    for (const BoardRecord& record : {c, a, b2, b1}) store->save(record);
    EXPECT_EQ(store->boards(), (std::vector<BoardRecord>{a, b1, b2, c}));
}

TEST_F(BoardStoreTest, SavingAnExistingIdReplacesItsRow) {
    BoardRecord record = board("Old");
    store->save(record);
    record.name = "New";
    store->save(record);
    // Counted in the table itself, so a second row under the same id cannot hide behind the way
    // boards() reads.
    EXPECT_EQ(rowCount("boards"), 1);
    EXPECT_EQ(store->boards().at(0).name, "New");
}

TEST_F(BoardStoreTest, MissingNewFilesAndAISortingReadAsDefaults) {
    UUID id = UUID::random();
    // The object has every other key but neither `newFiles` nor `aiSorting`. Absent keys take
    // defaults, while a present but invalid one makes the whole row unreadable, as the next test
    // shows.
    putBoardRow(id, R"({"id":")" + id.text() +
                        R"(","name":"Old","created":3,"sortIndex":0,"camera":{"origin":[1,2],"zoom":100},"sources":[]})");
    std::vector<BoardRecord> boards = store->boards();
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0].newFiles, NewFileHandling::inbox);
    EXPECT_EQ(boards[0].aiSorting, AISortingSettings{});
    // A stored zoom outside the usual range is kept as stored.
    EXPECT_EQ(boards[0].camera.zoom, 100);
}

TEST_F(BoardStoreTest, UnreadableBoardRowsAreSkippedAndTheRestLoad) {
    BoardRecord good = board("Good");
    store->save(good);
    // The part shared by the bad rows, without braces or id, so that each row below differs from a
    // readable one by a single defect.
    std::string base = R"("name":"X","created":0,"sortIndex":0,"camera":{"origin":[0,0],"zoom":1},"sources":[])";
    // In order: an unknown `newFiles` word, an `aiSorting` object without `onlyInbox`, a missing
    // `sortIndex`, and JSON cut short. The first 20 characters of `base` end right after the key
    // "created", before its colon.
    const std::string bad[] = {
        R"({"id":"00000000-0000-0000-0000-000000000001",)" + base + R"(,"newFiles":"later"})",
        R"({"id":"00000000-0000-0000-0000-000000000002",)" + base + R"(,"aiSorting":{"rules":[]}})",
        R"({"id":"00000000-0000-0000-0000-000000000003","name":"X","created":0,"camera":{"origin":[0,0],"zoom":1},"sources":[]})",
        R"({"id":"00000000-0000-0000-0000-000000000004",)" + base.substr(0, 20),
    };
    // Keys are made from 1 to 4, the numbers in which the ids inside the JSON end.
    for (std::size_t i = 0; i < std::size(bad); ++i) putBoardRow(id(int(i) + 1), bad[i]);
    {
        SQLiteDatabase db(path);
        // This JSON is readable, but it is bound as text where the store expects a blob. The row
        // must be skipped, not listed as a second copy of the good board.
        db.execute("INSERT INTO boards (id, data) VALUES ('T', ?)", {Value::text(good.encodedJSON())});
    }
    EXPECT_EQ(store->boards(), std::vector<BoardRecord>{good});
}

// A zoom of zero or below would turn every later conversion non-finite and
// make each save fail; it reads as the default camera.
TEST_F(BoardStoreTest, UnusableStoredZoomReadsAsTheDefaultCamera) {
    // "-0" is a case of its own: it compares equal to zero but carries a sign.
    for (const char* zoom : {"0", "-0", "-2"}) {
        UUID boardID = UUID::random();
        putBoardRow(boardID, R"({"id":")" + boardID.text() + R"(","name":"Z","created":0,"sortIndex":0,)" +
                                 R"("camera":{"origin":[5,6],"zoom":)" + zoom + R"(},"sources":[]})");
        std::vector<BoardRecord> boards = store->boards();
        ASSERT_EQ(boards.size(), 1u) << zoom;
        // The camera is replaced as a whole: the stored origin of (5, 6) goes along with the bad
        // zoom.
        EXPECT_EQ(boards[0].camera, Camera()) << zoom;
        EXPECT_NO_THROW(store->save(boards[0]));
        // Each pass expects exactly one board, so this one has to go before the next zoom is
        // tried.
        store->deleteBoard(boardID);
    }
}

TEST_F(BoardStoreTest, NonFiniteRecordIsNotSaved) {
    BoardRecord record = board("NaN");
    record.camera.origin.x = std::numeric_limits<double>::quiet_NaN();
    // JSON has no way to write NaN, so encoding throws, and no row may be left behind.
    EXPECT_THROW(store->save(record), JSONEncodeError);
    EXPECT_EQ(rowCount("boards"), 0);
}

TEST_F(BoardStoreTest, ItemsSaveMoveAndDeleteInOneBatch) {
    BoardRecord first = board("First"), second = board("Second");
    store->save(first);
    store->save(second);
    CanvasItem a = file(1, {0, 0, 200, 214}), b = file(2, {220, 0, 200, 214}), c = region(3, {0, 0, 500, 500});
    // A byte that is not valid UTF-8 and a zero byte, with the length given so that the zero is
    // kept.
    a.bookmark = std::string("\xff\x00", 2);
    // The largest unsigned 64-bit value, 2^64 - 1. It fits neither a signed 64-bit integer nor,
    // exactly, a double, so a detour through either would change it.
    a.fileID = 18446744073709551615ull;
    store->saveItems(first.id, {a, b}, {});
    store->saveItems(second.id, {c}, {});
    // Puts loaded items in id order, so the expected lists can be written by id whatever order the
    // rows come back in.
    auto sorted = [](std::vector<CanvasItem> items) {
        std::sort(items.begin(), items.end(), [](const auto& x, const auto& y) { return x.id < y.id; });
        return items;
    };
    EXPECT_EQ(sorted(store->items(first.id)), (std::vector<CanvasItem>{a, b}));

    // An id in both lists ends deleted; one stored under another board moves here.
    store->saveItems(second.id, {a, b}, {b.id});
    // a moves over from the first board and b is both written and deleted, so the first board ends
    // empty and the second holds a beside its own c.
    EXPECT_EQ(store->items(first.id), std::vector<CanvasItem>{});
    EXPECT_EQ(sorted(store->items(second.id)), (std::vector<CanvasItem>{a, c}));
}

// Linux file names need not be UTF-8; a card for one must survive a reload.
TEST_F(BoardStoreTest, PathsThatAreNotUTF8SurviveAReload) {
    BoardRecord record = board("Bytes");
    // A lone \xe9 byte is not valid UTF-8, since it announces a longer sequence that never
    // follows.
    record.sources.push_back(SourceFolder{UUID::random(), "/data/caf\xe9", std::nullopt, true});
    store->save(record);
    CanvasItem card = file(1, {0, 0, 200, 214});
    // A hex escape runs on for as long as hex digits follow. Here '/', 's' and '.' end each one; a
    // letter from a to f in their place would be swallowed into the escape.
    card.path = "/data/caf\xe9/r\xe9sum\xe9.txt";
    store->saveItems(record.id, {card}, {});
    // A second store on the same file has to read the paths from the database, not from anything
    // the first may hold in memory.
    auto reopened = open();
    EXPECT_EQ(reopened->items(record.id), std::vector<CanvasItem>{card});
    ASSERT_EQ(reopened->boards().size(), 1u);
    EXPECT_EQ(reopened->boards()[0].sources.at(0).path, "/data/caf\xe9");
}

TEST_F(BoardStoreTest, NonFiniteItemFailsTheWholeBatch) {
    BoardRecord record = board("B");
    store->save(record);
    CanvasItem kept = file(1, {0, 0, 200, 214});
    store->saveItems(record.id, {kept}, {});
    // The valid change stands first in the batch and the infinite frame second, so the test shows
    // that work done before the failure is taken back too.
    CanvasItem moved = kept;
    moved.frame.origin.x = 500;
    CanvasItem broken = file(2, {std::numeric_limits<double>::infinity(), 0, 200, 214});
    EXPECT_THROW(store->saveItems(record.id, {moved, broken}, {}), JSONEncodeError);
    EXPECT_EQ(store->items(record.id), std::vector<CanvasItem>{kept});
    // The store must accept a batch again after the failure, even an empty one.
    EXPECT_NO_THROW(store->saveItems(record.id, {}, {}));
}

// A batch large enough to be saved with a larger page cache rolls back just the same.
TEST_F(BoardStoreTest, LargeBatchThatFailsLeavesTheStoreAsItWas) {
    BoardRecord record = board("B");
    store->save(record);
    std::vector<CanvasItem> kept, batch;
    for (int i = 0; i < 3000; ++i) kept.push_back(file(1 + i, {double(i), 0, 200, 214}));
    store->saveItems(record.id, kept, {});
    // `item` is a copy, so `kept` stays as stored and can serve as the expected state after the
    // failure.
    for (CanvasItem item : kept) {
        item.frame.origin.y = 900;
        batch.push_back(item);
    }
    // These ids start at 5000, clear of the 1 to 3000 already stored, so they are new rows while
    // the copies above replace existing ones.
    for (int i = 0; i < 9000; ++i) batch.push_back(file(5000 + i, {double(i), 1, 200, 214}));
    // The bad item comes last, after 12,000 good ones, so nearly all of the batch lies before the
    // failure.
    batch.push_back(file(20000, {0, std::numeric_limits<double>::quiet_NaN(), 200, 214}));
    // The batch also asks for the first kept item to be deleted; that must not take effect either.
    EXPECT_THROW(store->saveItems(record.id, batch, {kept.front().id}), JSONEncodeError);
    // Compared without sorting, so the order of the rows has to survive the rollback as well as
    // their contents.
    EXPECT_EQ(store->items(record.id), kept);
    // Without its bad last item the same batch goes through, and loads as the 3,000 changed cards
    // followed by the 9,000 new ones.
    batch.pop_back();
    store->saveItems(record.id, batch, {});
    EXPECT_EQ(store->items(record.id), batch);
}

TEST_F(BoardStoreTest, ItemsOfAnUnknownBoardBreakTheForeignKey) {
    // The id is random and was never saved as a board, so the foreign key rejects the row and the
    // batch leaves nothing.
    EXPECT_THROW(store->saveItems(UUID::random(), {file(1, {0, 0, 1, 1})}, {}), SQLiteError);
    EXPECT_EQ(rowCount("items"), 0);
}

TEST_F(BoardStoreTest, UnreadableItemRowsAreSkipped) {
    BoardRecord record = board("B");
    store->save(record);
    CanvasItem good = file(1, {0, 0, 200, 214});
    store->saveItems(record.id, {good}, {});
    {
        // Both rows name a board that exists, so the foreign key lets them in. X holds JSON cut
        // off after a key; Y holds readable JSON, but as text instead of a blob. The inserts rely
        // on the column order id, board_id, data.
        SQLiteDatabase db(path);
        db.execute("INSERT INTO items VALUES ('X', ?, ?)", {Value::text(record.id.text()), Value::blob("{\"id\":")});
        db.execute("INSERT INTO items VALUES ('Y', ?, ?)", {Value::text(record.id.text()), Value::text(good.encodedJSON())});
    }
    EXPECT_EQ(store->items(record.id), std::vector<CanvasItem>{good});
}

// Each load gives its own board's items, in stored order, after a larger or
// smaller board and from two threads at once.
TEST_F(BoardStoreTest, LoadsOneAfterAnotherAndAtOnceGiveEachBoardItsOwnItems) {
    BoardRecord large = board("Large"), small = board("Small"), empty = board("Empty");
    for (const BoardRecord& record : {large, small, empty}) store->save(record);
    std::vector<CanvasItem> largeItems, smallItems;
    for (int i = 0; i < 600; ++i) {
        CanvasItem card = file(10 + i, {double(i), 0, 200, 214});
        // Lengths run from 0 to 96 and then repeat, so neighbouring rows differ in size and an
        // empty path occurs too.
        card.path = std::string(std::size_t(i % 97), 'p');  // rows of many lengths
        largeItems.push_back(card);
    }
    for (int i = 0; i < 3; ++i) smallItems.push_back(region(1000 + i, {0, 0, 500.5, 500}));
    store->saveItems(large.id, largeItems, {});
    store->saveItems(small.id, smallItems, {});
    // In the second round the large board is loaded right after the empty one, so both growing and
    // shrinking loads are covered.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(store->items(large.id), largeItems);
        EXPECT_EQ(store->items(small.id), smallItems);
        EXPECT_EQ(store->items(empty.id), std::vector<CanvasItem>{});
    }
    // Returns a bool and leaves the checking to the caller, so the worker thread makes no
    // assertions. After a first mismatch `same &&` skips the remaining loads.
    auto loadRepeatedly = [&](const UUID& id, const std::vector<CanvasItem>& expected) {
        bool same = true;
        for (int i = 0; i < 20; ++i) same = same && store->items(id) == expected;
        return same;
    };
    // launch::async forces a thread of its own. Without it the call could be put off until get(),
    // and the two loads would never overlap.
    auto other = std::async(std::launch::async, loadRepeatedly, small.id, smallItems);
    EXPECT_TRUE(loadRepeatedly(large.id, largeItems));
    EXPECT_TRUE(other.get());
}

// However a board's rows lie among the table's rowids (between another
// board's, with gaps, or far apart), a load gives exactly its items in stored
// order, and keeps no room sized for the rows between them.
TEST_F(BoardStoreTest, BoardsWithRowsAmongOthersLoadOnlyTheirOwn) {
    // One way of laying out rows. Its function fills the tables and records in `expectedMine` what
    // a load of `mine` must return.
    struct Layout {
        const char* name;
        // Stores the items of `mine` and of `other`, adding to `expectedMine` in stored order.
        std::function<void(const UUID& mine, const UUID& other, std::vector<CanvasItem>& expectedMine)> store;
    };
    auto card = [](int n) { return file(n, {double(n), 0, 200, 214}); };
    // Inserts at a chosen rowid, which saveItems takes no argument for. `path` is read at the time
    // of the call, so the row goes to the database of the layout being run.
    auto putRow = [this](std::int64_t rowid, const UUID& board, const CanvasItem& item) {
        SQLiteDatabase db(path);
        db.execute("INSERT INTO items (rowid, id, board_id, data) VALUES (?, ?, ?, ?)",
                   {Value::integer(rowid), Value::text(item.id.text()), Value::text(board.text()),
                    Value::blob(item.encodedJSON())});
    };
    // The functions reach `store` through the captured fixture when they are called, so they use
    // the store opened for their own layout, not the one that existed when this array was built.
    const Layout layouts[] = {
        {"one row each in turn",
         [&](const UUID& mine, const UUID& other, std::vector<CanvasItem>& expected) {
             for (int i = 0; i < 40; ++i) {
                 expected.push_back(card(i));
                 store->saveItems(mine, {expected.back()}, {});
                 store->saveItems(other, {card(1000 + i)}, {});
             }
         }},
        {"two rows around a large board",
         [&](const UUID& mine, const UUID& other, std::vector<CanvasItem>& expected) {
             // Two items with 5,000 foreign rows between them: the rowids span about 5,002 rows
             // for a result of two.
             expected = {card(1), card(2)};
             store->saveItems(mine, {expected[0]}, {});
             std::vector<CanvasItem> large;
             for (int i = 0; i < 5000; ++i) large.push_back(card(100 + i));
             store->saveItems(other, large, {});
             store->saveItems(mine, {expected[1]}, {});
         }},
        {"a long run of another board's rows between runs of its own",
         [&](const UUID& mine, const UUID& other, std::vector<CanvasItem>& expected) {
             // Ids are 0 to 99 and 500 to 899 in the first run, and 1,000 higher in each later
             // one. They must not repeat, because saving a known id under another board would move
             // the item there.
             for (int run = 0; run < 3; ++run) {
                 std::vector<CanvasItem> own, others;
                 for (int i = 0; i < 100; ++i) own.push_back(card(1000 * run + i));
                 for (int i = 0; i < 400; ++i) others.push_back(card(1000 * run + 500 + i));
                 store->saveItems(mine, own, {});
                 store->saveItems(other, others, {});
                 expected.insert(expected.end(), own.begin(), own.end());
             }
         }},
        {"most rows deleted",
         [&](const UUID& mine, const UUID&, std::vector<CanvasItem>& expected) {
             std::vector<CanvasItem> all;
             std::vector<UUID> removed;
             for (int i = 0; i < 3000; ++i) all.push_back(card(i));
             store->saveItems(mine, all, {});
             // Keeps 7, 1007 and 2007 and removes the other 2,997, leaving wide gaps. Both
             // branches are void calls, which is what allows the conditional expression here.
             for (int i = 0; i < 3000; ++i) (i % 1000 == 7 ? expected.push_back(all[i]) : removed.push_back(all[i].id));
             store->saveItems(mine, {}, removed);
         }},
        {"rowids far apart, written by another program",
         [&](const UUID& mine, const UUID& other, std::vector<CanvasItem>& expected) {
             // A rowid may be negative, so the first item lies below zero. The others sit at 2^40
             // and 2^62, so stepping through every rowid in between would not finish in any useful
             // time.
             expected = {card(1), card(2), card(3)};
             putRow(-5, mine, expected[0]);
             putRow(1, other, card(50));
             putRow(std::int64_t{1} << 40, mine, expected[1]);
             putRow(std::int64_t{1} << 62, mine, expected[2]);
         }},
        {"the lowest and highest rowids",
         [&](const UUID& mine, const UUID&, std::vector<CanvasItem>& expected) {
             // The distance between these rowids is 2^64 - 1, which overflows a signed 64-bit
             // integer if one is simply subtracted from the other.
             expected = {card(1), card(2)};
             putRow(std::numeric_limits<std::int64_t>::min(), mine, expected[0]);
             putRow(std::numeric_limits<std::int64_t>::max(), mine, expected[1]);
         }},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // A new database for each layout lets them reuse the same card numbers and start with
        // empty tables.
        testing::TemporaryFolder scratch;
        path = scratch.file("Layout.sqlite");
        store = open();
        BoardRecord mine = board("Mine"), other = board("Other");
        store->save(mine);
        store->save(other);
        std::vector<CanvasItem> expected;
        layout.store(mine.id, other.id, expected);
        for (int round = 0; round < 2; ++round) {
            std::vector<CanvasItem> loaded = store->items(mine.id);
            EXPECT_EQ(loaded, expected);
            // Allows for a vector that doubles as it grows, plus a small fixed room. For the two
            // rows around the large board the limit is 2 * 2 + 64 = 68, far below the 5,000 rows
            // between them.
            EXPECT_LE(loaded.capacity(), 2 * expected.size() + 64);
        }
        // `scratch` is destroyed at the end of this pass, so the database in its folder is closed
        // first.
        store.reset();
    }
}

TEST_F(BoardStoreTest, DeletingABoardTakesItsItemsAndSnapshots) {
    BoardRecord gone = board("Gone"), kept = board("Kept");
    store->save(gone);
    store->save(kept);
    store->saveItems(gone.id, {file(1, {0, 0, 1, 1})}, {});
    store->saveItems(kept.id, {file(2, {0, 0, 1, 1})}, {});
    store->saveSnapshot(gone.id, "L", "You", {file(1, {0, 0, 1, 1})}, Date{1});
    store->saveSnapshot(kept.id, "L", "You", {file(2, {0, 0, 1, 1})}, Date{1});
    store->deleteBoard(gone.id);
    // Deleting an id that no board has must neither throw nor remove anything else.
    store->deleteBoard(UUID::random());
    EXPECT_EQ(store->boards(), std::vector<BoardRecord>{kept});
    // Counting the whole table also finds rows left without a board, which loading by board id
    // would not show.
    EXPECT_EQ(rowCount("items"), 1);
    EXPECT_EQ(rowCount("snapshots"), 1);
}

TEST_F(BoardStoreTest, SignalsAreValidOnlyForTheSameDateAndSize) {
    FileInfo info;
    info.path = "/files/a.png";
    info.size = 1200;
    info.modified = Date{1000.25};
    // 3e-39 is below the smallest normal float, about 1.18e-38, so it would come back as zero if
    // subnormal values were flushed.
    BoardStore::Signals signals{"hello", std::vector<float>{1.5f, -0.0f, 3e-39f}};
    EXPECT_EQ(store->signals(info), std::nullopt);
    store->storeSignals(signals, info);
    EXPECT_EQ(store->signals(info), signals);

    FileInfo newer = info;
    // A quarter of a second later: dates are compared with their fraction, not in whole seconds.
    newer.modified = Date{1000.5};
    FileInfo bigger = info;
    bigger.size = 1201;
    EXPECT_EQ(store->signals(newer), std::nullopt);
    EXPECT_EQ(store->signals(bigger), std::nullopt);

    // No text and an empty image, which is not the same as an absent image and must come back as
    // empty.
    BoardStore::Signals replaced{std::nullopt, std::vector<float>{}};
    store->storeSignals(replaced, newer);
    EXPECT_EQ(store->signals(newer), replaced);
    // There is one row for each path, so storing signals for the newer date has replaced those of
    // the older one.
    EXPECT_EQ(store->signals(info), std::nullopt);
    EXPECT_EQ(rowCount("signals"), 1);
}

// The image column holds the floats alone, 4 little-endian bytes each: a
// print is 3,072 bytes, an empty image an empty blob, an absent one NULL.
TEST_F(BoardStoreTest, SignalsAreStoredInTheirRawForm) {
    // At 4 bytes a float, the 3,072 bytes expected below mean 768 floats.
    std::vector<float> print(ImageFeatures::descriptorLength);
    for (std::size_t i = 0; i < print.size(); ++i) print[i] = 0.5f + static_cast<float>(i);
    struct Case {
        const char* path;
        std::optional<std::vector<float>> image;
        std::optional<std::string> head;  // the column's first bytes, NULL when absent
        std::size_t size;
    };
    // 1.0f is 0x3f800000 and is stored low byte first as 00 00 80 3f; -2.0f is 0xc0000000 and ends
    // in c0. The long print starts with 0.5f, 0x3f000000, and 1.5f, 0x3fc00000.
    const Case cases[] = {
        {"/files/a.png", std::vector<float>{1.0f, -2.0f}, std::string("\x00\x00\x80\x3f\x00\x00\x00\xc0", 8), 8},
        {"/files/b.png", print, std::string("\x00\x00\x00\x3f\x00\x00\xc0\x3f", 8), 3072},
        {"/files/c.png", std::vector<float>{}, std::string(), 0},
        {"/files/d.png", std::nullopt, std::nullopt, 0},
    };
    SQLiteDatabase db(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FileInfo info;
        info.path = c.path;
        info.size = 7;
        store->storeSignals({std::nullopt, c.image}, info);
        auto rows = db.query("SELECT modified, size, snippet, image FROM signals WHERE path = ?", {Value::text(c.path)});
        ASSERT_EQ(rows.size(), 1u);
        // `modified` was left unset in the FileInfo and is stored as the real number 0, not as
        // NULL.
        EXPECT_EQ(rows[0][0], Value::real(0));
        EXPECT_EQ(rows[0][1], Value::integer(7));
        EXPECT_TRUE(rows[0][2].isNull());
        if (!c.head) {
            EXPECT_TRUE(rows[0][3].isNull());
        } else {
            // A null pointer here would mean the column is no blob. The empty image must pass this
            // check with size 0, as that alone tells it from an absent one.
            ASSERT_NE(rows[0][3].asBlob(), nullptr);
            EXPECT_EQ(rows[0][3].asBlob()->size(), c.size);
            EXPECT_EQ(rows[0][3].asBlob()->substr(0, c.head->size()), *c.head);
        }
        EXPECT_EQ(store->signals(info), (BoardStore::Signals{std::nullopt, c.image}));
    }

    // Odd byte counts read whole floats only, and a row of other kinds is stale.
    FileInfo undated;
    // The same path, size and unset date as the first case, so its row counts as current until the
    // updates below.
    undated.path = "/files/a.png";
    undated.size = 7;
    // Five bytes: 00 00 80 3f gives 1.0f, and the single byte left over is dropped.
    db.execute("UPDATE signals SET image = x'0000803F00' WHERE path = '/files/a.png'");
    EXPECT_EQ(store->signals(undated)->image, std::vector<float>{1.0f});
    // The word cannot be turned into a number, so the column holds text, and the lookup gives
    // nothing instead of failing.
    db.execute("UPDATE signals SET size = 'seven' WHERE path = '/files/a.png'");
    EXPECT_EQ(store->signals(undated), std::nullopt);
}

TEST_F(BoardStoreTest, SignalCacheNeverThrowsAndClears) {
    FileInfo info;
    info.path = "/files/a.txt";
    store->storeSignals({"x", std::nullopt}, info);
    store->clearSignalCache();
    EXPECT_EQ(store->signals(info), std::nullopt);
    {
        SQLiteDatabase db(path);
        // Takes the table away beneath the open store, so each later statement on it fails.
        // Storing and reading signals must swallow that, the read as a plain miss, while clearing
        // reports it to the caller.
        db.execute("DROP TABLE signals");
    }
    EXPECT_NO_THROW(store->storeSignals({"x", std::nullopt}, info));
    EXPECT_EQ(store->signals(info), std::nullopt);
    EXPECT_THROW(store->clearSignalCache(), SQLiteError);
}

}  // namespace
}  // namespace tesselwick

namespace tesselwick {
namespace {

TEST(BoardRecordTest, WritesAllEightKeys) {
    BoardRecord record;
    record.id = *UUID::parse("00000000-0000-0000-0000-0000000000AB");
    record.name = "My Files";
    record.created = Date{12.5};
    record.sortIndex = -3;
    JSONValue json = record.json();
    // Keys come out in alphabetical order and whole numbers without a fraction, so the text can be
    // compared exactly. Fields left unset above are written with their defaults.
    EXPECT_EQ(json.encoded(),
              R"({"aiSorting":{"onlyInbox":false,"rules":[]},"camera":{"origin":[0,0],"zoom":1},"created":12.5,)"
              R"("id":"00000000-0000-0000-0000-0000000000AB","name":"My Files","newFiles":"inbox","sortIndex":-3,"sources":[]})");
    EXPECT_EQ(BoardRecord::fromJSON(json), record);
    // Each value must survive the way to text and back. A new value is covered only once it is
    // listed in kAllNewFileHandlings.
    for (NewFileHandling handling : kAllNewFileHandlings) {
        EXPECT_EQ(parseNewFileHandling(newFileHandlingText(handling)), handling);
    }
}

}  // namespace
}  // namespace tesselwick
