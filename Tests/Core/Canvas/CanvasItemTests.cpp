/*
 * Pins down how a CanvasItem is written as JSON and read back, and checks its factories, derived
 * members and the text forms of its enumerations. A typical JSON test builds an item, turns it
 * into a JSONValue, drops or replaces one key, and hands the result to fromJSON. A failed read
 * shows as JSONDecodeError, a failed write as JSONEncodeError. A new stored field needs a value in
 * the full item below and a place in the key lists of the tests, or the round trip and the absence
 * checks will not cover it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Canvas/CanvasItem.h"

using namespace tesselwick;

namespace {

// The value must be a JSON object, since objectValue() is dereferenced unchecked. Collecting into
// a set makes the comparison independent of key order.
std::set<std::string> keysOf(const JSONValue& value) {
    std::set<std::string> keys;
    for (const auto& [key, member] : *value.objectValue()) keys.insert(key);
    return keys;
}

// The ids are random on each call, so two results never compare equal; a test has to keep one item
// and compare against that.
CanvasItem fullItem() {
    // The values are picked to expose lossy storage. The bookmark starts with a zero byte, so its
    // length of 9 is passed explicitly; without it the string would end up empty.
    // excludesAISorting is false rather than true, to tell a stored false from an absent value.
    CanvasItem item{
        .id = UUID::random(),
        .kind = ItemKind::region,
        .frame = Rect(-10.5, 20, 300, 400),
        .parentID = UUID::random(),
        .z = -3.25,
        .path = "/tmp/a b.txt",
        .bookmark = std::string("\x00\xff\x10 bytes", 9),
        .fileID = std::numeric_limits<std::uint64_t>::max(),
        .sourceID = UUID::random(),
        .text = "Title",
        .color = CanvasColor::teal,
        .subtitle = "sub",
        .isCollapsed = true,
        .expandedSize = Size{640, 480},
        .isGenerated = true,
        .role = RegionRole::row,
        .excludesAISorting = false,
        .fromID = UUID::random(),
        .toID = UUID::random(),
    };
    return item;
}

// Edits its own by-value parameter, so a loop can derive each case from the same base JSON.
JSONValue withoutKey(JSONValue value, const std::string& key) {
    value.mutableObject()->erase(key);
    return value;
}

// Adds the key or replaces its member; passing nullptr as the member stores a JSON null.
JSONValue withKey(JSONValue value, const std::string& key, JSONValue member) {
    (*value.mutableObject())[key] = std::move(member);
    return value;
}

}  // namespace

TEST(CanvasItemJSON, FileCardFromFactoryWritesOnlyItsKeys) {
    CanvasItem plain = CanvasItem::file("/a/b.pdf", {10, 20}, CanvasItem::fileCardSize);
    // Optional members without a value are left out instead of being written as null, while the
    // two flags are written even when false.
    EXPECT_EQ(keysOf(plain.json()),
              (std::set<std::string>{"id", "kind", "frame", "z", "path", "isCollapsed", "isGenerated"}));

    CanvasItem full = CanvasItem::file("/a/b.pdf", {10, 20}, CanvasItem::fileCardSize, 42, UUID::random(), "bm");
    EXPECT_EQ(keysOf(full.json()), (std::set<std::string>{"id", "kind", "frame", "z", "path", "isCollapsed",
                                                          "isGenerated", "fileID", "sourceID", "bookmark"}));
}

TEST(CanvasItemJSON, WritesStoredForms) {
    CanvasItem item = fullItem();
    JSONValue json = item.json();
    EXPECT_EQ(*json["id"], JSONValue(item.id.text()));
    EXPECT_EQ(*json["kind"], JSONValue("region"));
    // A frame is stored as two pairs, origin then size, not as four flat numbers; the reading test
    // below rejects the flat form.
    EXPECT_EQ(json["frame"]->encoded(), "[[-10.5,20],[300,400]]");
    EXPECT_EQ(*json["color"], JSONValue("teal"));
    EXPECT_EQ(*json["role"], JSONValue("row"));
    // The nine bytes 00 FF 10 20 62 79 74 65 73 form three groups of three, giving AP8Q, IGJ5 and
    // dGVz with no padding.
    EXPECT_EQ(*json["bookmark"], JSONValue("AP8QIGJ5dGVz"));
    EXPECT_EQ(json["expandedSize"]->encoded(), "[640,480]");
    EXPECT_EQ(*json["excludesAISorting"], JSONValue(false));
}

TEST(CanvasItemJSON, EveryFieldSurvivesTextRoundTrip) {
    CanvasItem item = fullItem();
    CanvasItem back = CanvasItem::fromJSON(JSONValue::decode(item.encodedJSON()));
    EXPECT_EQ(back, item);
    // 18446744073709551615 is beyond what a double holds exactly, so a number that passed through
    // a double on the way would come back changed.
    EXPECT_EQ(back.fileID, std::numeric_limits<std::uint64_t>::max());
}

TEST(CanvasItemJSON, RequiredKeysHaveNoDefault) {
    // The path is written here too, but it is missing from the list below because it is optional
    // on reading.
    JSONValue json = CanvasItem::file("/x", {0, 0}, CanvasItem::fileCardSize).json();
    for (const char* key : {"id", "kind", "frame", "z", "isCollapsed", "isGenerated"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(CanvasItem::fromJSON(withoutKey(json, key)), JSONDecodeError);
        // For a required key, null counts as an error just as a missing key does.
        EXPECT_THROW(CanvasItem::fromJSON(withKey(json, key, nullptr)), JSONDecodeError);
    }
}

TEST(CanvasItemJSON, MissingOrNullOptionalReadsAbsent) {
    CanvasItem item = fullItem();
    for (const char* key : {"parentID", "path", "bookmark", "fileID", "sourceID", "text", "color", "subtitle",
                            "expandedSize", "role", "excludesAISorting", "fromID", "toID"}) {
        SCOPED_TRACE(key);
        CanvasItem missing = CanvasItem::fromJSON(withoutKey(item.json(), key));
        CanvasItem null = CanvasItem::fromJSON(withKey(item.json(), key, nullptr));
        // Guards the test itself: if fullItem() left this field unset, dropping its key would
        // change nothing and the checks below would prove little.
        EXPECT_NE(missing, item);
        EXPECT_EQ(missing, null);
        EXPECT_EQ(keysOf(missing.json()).count(key), 0u);
    }
    CanvasItem noRole = CanvasItem::fromJSON(withoutKey(item.json(), "role"));
    EXPECT_FALSE(noRole.role.has_value());
}

TEST(CanvasItemJSON, BadValuesFailToRead) {
    JSONValue json = fullItem().json();
    struct Case {
        const char* key;
        JSONValue value;
    };
    // Each case spoils one key of an otherwise readable item. The parentID is one digit short in
    // its last group, "File" differs from "file" only in case, the 1 is a number where a flag
    // belongs, and -1 cannot be an unsigned file id.
    const Case cases[] = {
        {"id", "not-a-uuid"},
        {"parentID", "12345678-1234-1234-1234-12345678901"},
        {"toID", 17},
        {"kind", "blob"},
        {"kind", "File"},
        {"color", "mauve"},
        {"role", "boss"},
        {"frame", JSONValue::array({1, 2, 3, 4})},
        {"z", "high"},
        {"isGenerated", 1},
        {"fileID", -1},
        {"bookmark", "not base64!"},
        {"expandedSize", JSONValue::array({1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.encoded());
        EXPECT_THROW(CanvasItem::fromJSON(withKey(json, c.key, c.value)), JSONDecodeError);
    }
    // The outermost value has to be an object; an empty array is refused as well.
    EXPECT_THROW(CanvasItem::fromJSON(JSONValue::array({})), JSONDecodeError);
}

TEST(CanvasItemJSON, ErrorNamesTheKey) {
    JSONValue json = withoutKey(fullItem().json(), "isGenerated");
    try {
        CanvasItem::fromJSON(json);
        FAIL();
    } catch (const JSONDecodeError& error) {
        // Looks for the key anywhere in the message, so the wording around it may change freely.
        EXPECT_NE(std::string(error.what()).find("isGenerated"), std::string::npos);
    }
}

TEST(CanvasItemJSON, UnknownKeysAreIgnoredAndUUIDCaseIsFree) {
    CanvasItem item = fullItem();
    JSONValue json = withKey(item.json(), "futureField", JSONValue::array({1}));
    std::string lower = item.id.text();
    // The cast to unsigned char is needed because std::tolower has undefined behaviour for
    // negative values other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    json = withKey(json, "id", lower);
    EXPECT_EQ(CanvasItem::fromJSON(json), item);
}

// JSON has no form for NaN or infinity. The three items put such a number in a plain field, inside
// the frame and inside an optional size, so the check has to reach nested numbers too.
TEST(CanvasItemJSON, NonFiniteNumberFailsToWrite) {
    CanvasItem nanZ = fullItem();
    nanZ.z = std::nan("");
    EXPECT_THROW(nanZ.encodedJSON(), JSONEncodeError);
    CanvasItem infiniteFrame = fullItem();
    infiniteFrame.frame.size.width = std::numeric_limits<double>::infinity();
    EXPECT_THROW(infiniteFrame.encodedJSON(), JSONEncodeError);
    CanvasItem nanSize = fullItem();
    nanSize.expandedSize = Size{std::nan(""), 1};
    EXPECT_THROW(nanSize.encodedJSON(), JSONEncodeError);
}

TEST(CanvasItem, FactoriesAndDerivedMembers) {
    CanvasItem card = CanvasItem::file("/Users/a/My File#1.txt", {5, 6}, {200, 214}, 7);
    EXPECT_EQ(card.kind, ItemKind::file);
    EXPECT_EQ(card.frame, Rect(5, 6, 200, 214));
    EXPECT_EQ(card.z, 0);
    EXPECT_FALSE(card.parentID || card.text || card.color || card.role || card.fromID);
    // The space becomes %20 and the # becomes %23, which would otherwise start a fragment; the
    // slashes stay as they are.
    EXPECT_EQ(card.url(), "file:///Users/a/My%20File%231.txt");
    EXPECT_TRUE(card.isSpatial());

    CanvasItem region = CanvasItem::region("Group", Rect(0, 0, 10, 10), CanvasColor::blue, true);
    EXPECT_EQ(region.kind, ItemKind::region);
    EXPECT_EQ(region.z, -1);
    EXPECT_EQ(region.text, "Group");
    EXPECT_TRUE(region.isGenerated);
    EXPECT_FALSE(region.isCollapsed);
    EXPECT_FALSE(region.url());
    // Each factory call makes a new id, even for the same title.
    EXPECT_NE(region.id, CanvasItem::region("Group", Rect(), std::nullopt).id);

    CanvasItem connector;
    connector.kind = ItemKind::connector;
    EXPECT_FALSE(connector.isSpatial());
}

TEST(ItemEnumerations, TextsRoundTripAndUnknownIsAbsent) {
    for (ItemKind kind : {ItemKind::file, ItemKind::region, ItemKind::note, ItemKind::label, ItemKind::connector})
        EXPECT_EQ(parseItemKind(itemKindText(kind)), kind);
    EXPECT_EQ(itemKindText(ItemKind::connector), "connector");
    // Parsing is case-sensitive: "region" is a kind, "Region" is not.
    EXPECT_FALSE(parseItemKind("Region"));
    EXPECT_EQ(parseRegionRole("inbox"), RegionRole::inbox);
    EXPECT_EQ(regionRoleText(RegionRole::row), "row");
    EXPECT_FALSE(parseRegionRole(""));
}
