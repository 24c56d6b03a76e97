// The exact bytes the store keeps for items and boards. Files written by one
// version are read by the next, so none of these bytes may change.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "StoreFixture.h"

namespace tesselwick {
namespace {

using Value = SQLiteDatabase::Value;
using testing::StoreFixture;

// An item beside the exact JSON it must give. The keys stand in alphabetical order, and optional
// fields that were not set are left out.
struct ItemCase {
    const char* name;
    CanvasItem item;
    const char* bytes;
};

std::vector<ItemCase> itemCases() {
    std::vector<ItemCase> cases;

    // The bookmark is raw bytes, written as Base64: the six bytes 00 ff 10 20 62 6d become
    // AP8QIGJt. Its length is given because the first byte is zero.
    CanvasItem card = CanvasItem::file("/home/me/Pictures/Trip 1/IMG_1001.jpg", {0.5, 234}, {200, 214}, 900001,
                                       StoreFixture::id(2), std::string("\x00\xff\x10 bm", 6));
    card.id = StoreFixture::id(1);
    card.parentID = StoreFixture::id(3);
    cases.push_back({"file card with every file field", card,
                     R"({"bookmark":"AP8QIGJt","fileID":900001,"frame":[[0.5,234],[200,214]],)"
                     R"("id":"00000000-0000-0000-0000-000000000001","isCollapsed":false,"isGenerated":false,)"
                     R"("kind":"file","parentID":"00000000-0000-0000-0000-000000000003",)"
                     R"("path":"/home/me/Pictures/Trip 1/IMG_1001.jpg",)"
                     R"("sourceID":"00000000-0000-0000-0000-000000000002","z":0})"});

    CanvasItem region;
    region.id = StoreFixture::id(4);
    region.kind = ItemKind::region;
    // Negative zero is written as 0 and 1e16 as 1e+16, while 0.1 keeps its short form.
    region.frame = Rect(-10.5, -0.0, 1e16, 0.1);
    region.parentID = StoreFixture::id(5);
    region.z = -1;
    // Quotes, the backslash, the newline and the tab are escaped; the slash and the two bytes of é
    // are written as they are.
    region.text = "Group \"A\"\\ B\n\t/\xc3\xa9";
    region.color = CanvasColor::teal;
    // An empty subtitle is still a set one, so its key is written, unlike in the items that never
    // set it.
    region.subtitle = "";
    region.isCollapsed = true;
    region.expandedSize = Size{640, 480.25};
    region.isGenerated = true;
    region.role = RegionRole::row;
    // Set to false is not the same as unset: the key appears here but is missing from the file
    // card above.
    region.excludesAISorting = false;
    cases.push_back({"region with every region field and escaped text", region,
                     R"({"color":"teal","excludesAISorting":false,"expandedSize":[640,480.25],)"
                     R"("frame":[[-10.5,0],[1e+16,0.1]],"id":"00000000-0000-0000-0000-000000000004",)"
                     R"("isCollapsed":true,"isGenerated":true,"kind":"region",)"
                     R"("parentID":"00000000-0000-0000-0000-000000000005","role":"row","subtitle":"",)"
                     R"("text":"Group \"A\"\\ B\n\t/é","z":-1})"});

    // The frame is never set, yet it is written with four zeros, as are the two flags with false.
    // Only optional fields may be missing.
    CanvasItem connector;
    connector.id = StoreFixture::id(6);
    connector.kind = ItemKind::connector;
    connector.z = 2.5;
    connector.fromID = StoreFixture::id(7);
    connector.toID = StoreFixture::id(8);
    cases.push_back({"connector", connector,
                     R"({"frame":[[0,0],[0,0]],"fromID":"00000000-0000-0000-0000-000000000007",)"
                     R"("id":"00000000-0000-0000-0000-000000000006","isCollapsed":false,"isGenerated":false,)"
                     R"("kind":"connector","toID":"00000000-0000-0000-0000-000000000008","z":2.5})"});

    // Control characters are escaped; bytes that are not UTF-8 are kept as they are.
    CanvasItem note;
    note.id = StoreFixture::id(9);
    note.kind = ItemKind::note;
    // The smallest and the largest doubles, and one that needs 17 digits. Each must be written
    // with enough digits to read back as the same number.
    note.frame = Rect(5e-324, -1.7976931348623157e308, 0.30000000000000004, 123456789.125);
    note.z = 1e300;
    // The length of 14 keeps the zero byte at the end, which must come out as an escape and not
    // cut the text short.
    note.text = std::string("\x01\x1f\b\f\r \xff\xfe \xf0\x9f\x93\x81\x00", 14);
    note.color = CanvasColor::yellow;
    note.excludesAISorting = true;
    // The expected text is an ordinary literal, because a raw one would take the hex escapes of
    // the bytes ff and fe as plain characters.
    cases.push_back({"note with extreme numbers, control characters and raw bytes", note,
                     "{\"color\":\"yellow\",\"excludesAISorting\":true,"
                     "\"frame\":[[5e-324,-1.7976931348623157e+308],[0.30000000000000004,123456789.125]],"
                     "\"id\":\"00000000-0000-0000-0000-000000000009\",\"isCollapsed\":false,\"isGenerated\":false,"
                     "\"kind\":\"note\",\"text\":\"\\u0001\\u001f\\b\\f\\r \xff\xfe \xf0\x9f\x93\x81\\u0000\",\"z\":1e+300}"});

    CanvasItem label;
    // Parsed from lower case but written in upper case, so the letters of an id do not keep the
    // form they were given in.
    label.id = *UUID::parse("abcdef01-2345-6789-abcd-ef0123456789");
    label.kind = ItemKind::label;
    label.frame = Rect(-0.0, -7, 1, 2);
    label.z = -0.0;
    label.path = "";
    label.text = "";
    // Zero is a file id like any other and is written, as are the empty path and text; only an
    // unset field loses its key.
    label.fileID = 0;
    cases.push_back({"label with empty texts, zero file id and negative zeros", label,
                     R"({"fileID":0,"frame":[[0,-7],[1,2]],"id":"ABCDEF01-2345-6789-ABCD-EF0123456789",)"
                     R"("isCollapsed":false,"isGenerated":false,"kind":"label","path":"","text":"","z":0})"});

    // The largest unsigned 64-bit number fits neither a signed integer nor a double exactly, so
    // its digits come out right only if it stays unsigned all the way.
    CanvasItem largest = CanvasItem::file("/x", {0, 0}, {1, 1}, std::numeric_limits<std::uint64_t>::max());
    largest.id = StoreFixture::id(10);
    // A numbered id shows its number in decimal digits, so id 10 ends in 10 in the expected text.
    cases.push_back({"file card with the largest file id", largest,
                     R"({"fileID":18446744073709551615,"frame":[[0,0],[1,1]],)"
                     R"("id":"00000000-0000-0000-0000-000000000010","isCollapsed":false,"isGenerated":false,)"
                     R"("kind":"file","path":"/x","z":0})"});
    return cases;
}

class StoredBytesTest : public ::testing::Test, protected StoreFixture {
protected:
    std::unique_ptr<BoardStore> store = open();

    // Reads the column over a connection of its own. If there is not exactly one row with a blob,
    // a marker text comes back, so the comparison fails with a readable message instead of reading
    // a missing row.
    std::string storedBytes(const std::string& sql, const UUID& id) {
        SQLiteDatabase db(path);
        std::vector<SQLiteDatabase::Row> rows = db.query(sql, {Value::text(id.text())});
        if (rows.size() != 1 || !rows[0].at(0).asBlob()) return "<no blob row>";
        return *rows[0][0].asBlob();
    }
};

TEST_F(StoredBytesTest, ItemsAreStoredAsTheseExactBytes) {
    BoardRecord record = board("Bytes");
    store->save(record);
    std::vector<CanvasItem> items;
    for (const ItemCase& c : itemCases()) items.push_back(c.item);
    store->saveItems(record.id, items, {});

    for (const ItemCase& c : itemCases()) {
        SCOPED_TRACE(c.name);
        // An item can be encoded directly or through its JSON value. Both ways must give the same
        // bytes as the stored column, so a change to one of them needs the same change in the
        // other.
        EXPECT_EQ(c.item.encodedJSON(), c.bytes);
        EXPECT_EQ(c.item.json().encodedOrThrow(), c.bytes);
        EXPECT_EQ(storedBytes("SELECT data FROM items WHERE id = ?", c.item.id), c.bytes);
    }

    // A new store has to read the items from the file, so nothing kept by the first one can hide a
    // loss.
    std::vector<CanvasItem> loaded = open()->items(record.id);
    ASSERT_EQ(loaded.size(), items.size());
    // The order of loading is left open: equal counts and finding every item are enough.
    for (const CanvasItem& item : items) EXPECT_NE(std::find(loaded.begin(), loaded.end(), item), loaded.end());
}

TEST_F(StoredBytesTest, BoardRecordIsStoredAsTheseExactBytes) {
    BoardRecord record = board("Photos \"2024\" / caf\xc3\xa9\n", -3, 12.5);
    record.id = id(20);
    record.camera = Camera(Point{-12.5, 40}, 0.5);
    // The three bookmark bytes 01 02 03 become AQID in Base64.
    record.sources.push_back(SourceFolder{id(21), "/home/me/Pictures", std::string("\x01\x02\x03", 3), false});
    // Here e9 stands alone, which is not valid UTF-8, and must be kept as that one byte. The é in
    // the board's name is two valid bytes. A source without a bookmark has no bookmark key.
    record.sources.push_back(SourceFolder{id(22), "/data/caf\xe9", std::nullopt, true});
    record.newFiles = NewFileHandling::autoSort;
    record.aiSorting.onlyInbox = true;
    record.aiSorting.rules.push_back(AISortRule{id(23), AISortRule::Match::fileType, "pdf", id(24)});
    // A rule without a destination leaves that key out, while the rule before it writes its own.
    record.aiSorting.rules.push_back(AISortRule{id(25), AISortRule::Match::nameContains, "invoice", std::nullopt});
    // The nested objects keep their keys in alphabetical order too, but sources and rules stay in
    // the order they were added.
    const std::string bytes =
        R"({"aiSorting":{"onlyInbox":true,"rules":[)"
        R"({"destination":"00000000-0000-0000-0000-000000000024","id":"00000000-0000-0000-0000-000000000023",)"
        R"("match":"fileType","value":"pdf"},)"
        R"({"id":"00000000-0000-0000-0000-000000000025","match":"nameContains","value":"invoice"}]},)"
        R"("camera":{"origin":[-12.5,40],"zoom":0.5},"created":12.5,"id":"00000000-0000-0000-0000-000000000020",)"
        R"("name":"Photos \"2024\" / café\n","newFiles":"autoSort","sortIndex":-3,"sources":[)"
        R"({"bookmark":"AQID","id":"00000000-0000-0000-0000-000000000021","includeSubfolders":false,)"
        R"("path":"/home/me/Pictures"},)"
        "{\"id\":\"00000000-0000-0000-0000-000000000022\",\"includeSubfolders\":true,\"path\":\"/data/caf\xe9\"}]}";

    store->save(record);
    EXPECT_EQ(record.encodedJSON(), bytes);
    EXPECT_EQ(storedBytes("SELECT data FROM boards WHERE id = ?", record.id), bytes);
    // Read by a fresh store, the file must hold this one board and give back an equal record.
    EXPECT_EQ(open()->boards(), std::vector<BoardRecord>{record});
}

}  // namespace
}  // namespace tesselwick
