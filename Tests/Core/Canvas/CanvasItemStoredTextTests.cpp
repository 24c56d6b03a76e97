// The direct writer and reader of an item's stored text against the
// reference path through a JSONValue tree: the same bytes out, and for any
// bytes in, the same item or the same error.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "BoardFixtures.h"

namespace tesselwick {
namespace {

using testing::numberedID;

// Numbers compare by their bits, so that 0 and -0 stay apart.
std::vector<std::uint64_t> numberBits(const CanvasItem& item) {
    // The order is fixed, so that the same position in two results refers to the same member.
    std::vector<double> numbers{item.frame.origin.x, item.frame.origin.y, item.frame.size.width,
                                item.frame.size.height, item.z};
    // An absent size leaves five entries instead of seven, so an item that lost its size also
    // differs in length.
    if (item.expandedSize) {
        numbers.push_back(item.expandedSize->width);
        numbers.push_back(item.expandedSize->height);
    }
    std::vector<std::uint64_t> bits;
    for (double number : numbers) bits.push_back(std::bit_cast<std::uint64_t>(number));
    return bits;
}

// What reading `bytes` gives: the item, or the error's message.
struct Outcome {
    // Empty exactly when reading failed. The message is then filled in, and otherwise it is an
    // empty string.
    std::optional<CanvasItem> item;
    std::string error;
};

// Catches only decode errors. Any other exception leaves the helper and fails the test, so a
// reader cannot pass by throwing something else.
template <typename Read>
Outcome outcomeOf(Read read) {
    try {
        return {read(), ""};
    } catch (const JSONDecodeError& error) {
        return {std::nullopt, error.what()};
    }
}

// Reads the bytes both ways and compares results without saying which result is right: valid input
// must give equal items and invalid input equal messages. The fatal check leaves only this helper,
// so callers go on with their next input.
void expectSameReading(const std::string& bytes) {
    SCOPED_TRACE(bytes);
    Outcome direct = outcomeOf([&] { return CanvasItem::fromStoredJSON(bytes); });
    Outcome reference = outcomeOf(
        [&] { return CanvasItem::fromJSON(JSONValue::decode(bytes, JSONValue::TextBytes::keepRaw)); });
    ASSERT_EQ(direct.item.has_value(), reference.item.has_value()) << direct.error << " | " << reference.error;
    EXPECT_EQ(direct.error, reference.error);
    // Both sides agree on having an item by now, so testing one of them is enough before both are
    // dereferenced.
    if (direct.item) {
        EXPECT_EQ(*direct.item, *reference.item);
        EXPECT_EQ(numberBits(*direct.item), numberBits(*reference.item));
    }
}

// Three items that together cover the optional members: a file card, a group and a connector.
// Callers rely on the order, since the test for non-finite numbers takes index 1 for its expanded
// size.
std::vector<CanvasItem> sampleItems() {
    // The last bytes need an explicit length of 2. Without it the string would end at the leading
    // zero byte and be empty.
    CanvasItem card = CanvasItem::file("/home/me/Trip/IMG_1001.jpg", {0.5, 234}, CanvasItem::fileCardSize, 900001,
                                       numberedID(2), std::string("\x00\xff", 2));
    card.parentID = numberedID(3);

    CanvasItem region = CanvasItem::region("Group", Rect(-10.25, 1e-7, 1e16, 640), CanvasColor::teal, true);
    region.subtitle = "sub";
    region.isCollapsed = true;
    region.expandedSize = Size{640, 480.5};
    region.role = RegionRole::row;
    region.excludesAISorting = false;

    CanvasItem connector;
    connector.id = numberedID(6);
    connector.kind = ItemKind::connector;
    // Negative zero equals zero, so only the comparison by bits notices a lost sign.
    connector.z = -0.0;
    connector.fromID = numberedID(7);
    connector.toID = numberedID(8);
    return {card, region, connector};
}

TEST(CanvasItemStoredText, WriterMatchesTheEncoderOnRandomItems) {
    // The fixed seed repeats the same engine output on every run. The distributions may still turn
    // it into other numbers under another standard library.
    std::mt19937_64 random(20240601);
    // Runs past both ends of what a double can hold. At the low end the power becomes 0 and a
    // negative mantissa gives -0. At the high end it becomes infinite and the value is drawn
    // again.
    std::uniform_int_distribution<int> exponent(-330, 310);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    auto number = [&]() -> double {
        switch (random() % 4) {
            // The remainder is made signed before the subtraction, because an unsigned one would
            // wrap round instead of going below zero.
            case 0: return double(std::int64_t(random() % 2000001) - 1000000);  // whole
            // Eighths are exact in binary and need at most three decimals, so they exercise short
            // fractions such as 0.125.
            case 1: return double(std::int64_t(random() % 200001) - 100000) / 8;  // short fraction
            case 2: return mantissa(random) * std::pow(10.0, exponent(random));  // any magnitude
            default: return std::bit_cast<double>(random());  // any bits, NaN aside
        }
    };
    // Draws again until the number is finite, because the writer throws for NaN and infinity and
    // the loop below expects it to succeed.
    auto finite = [&] {
        double value;
        do value = number();
        while (!std::isfinite(value));
        return value;
    };
    for (int i = 0; i < 2000; ++i) {
        CanvasItem item = sampleItems()[std::size_t(i) % 3];
        item.frame = Rect(finite(), finite(), finite(), finite());
        item.z = finite();
        // Odd rounds give a size to the cards and connectors too, which otherwise have none. Even
        // rounds leave the group with its sample size.
        if (i % 2) item.expandedSize = Size{finite(), finite()};
        // Uses all 64 bits. Above 2^53 a double cannot hold every whole number, so an id read by
        // way of one would fail the comparison with the original below.
        if (i % 5 == 0) item.fileID = random();
        std::string bytes = item.encodedJSON();
        ASSERT_EQ(bytes, item.json().encodedOrThrow());
        CanvasItem back = CanvasItem::fromStoredJSON(bytes);
        ASSERT_EQ(numberBits(back), numberBits(CanvasItem::fromJSON(JSONValue::decode(bytes))));
        ASSERT_EQ(back.fileID, item.fileID);
    }
}

TEST(CanvasItemStoredText, NonFiniteNumbersFailLikeTheEncoder) {
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        CanvasItem item = sampleItems()[1];
        // The group sample has an expanded size, so this dereference is valid. Its other numbers
        // stay finite, so the error can come only from this one.
        item.expandedSize->height = bad;
        EXPECT_THROW(item.encodedJSON(), JSONEncodeError);
        EXPECT_THROW(item.json().encodedOrThrow(), JSONEncodeError);
    }
}

// Every cut and every single-byte change of a stored item reads the same
// both ways: the direct reader may only accept what the full reader accepts.
TEST(CanvasItemStoredText, DamagedBytesReadLikeTheFullReader) {
    // The first part holds JSON punctuation and characters that occur in numbers, literals and
    // escapes. The second holds a zero byte, a control byte and a byte that is not valid UTF-8 by
    // itself. Both lengths are given, as the second part would otherwise stop at its zero byte.
    const std::string replacements = std::string("\"\\{}[],:0-.eE x1nt", 18) + std::string("\x00\x1f\x80", 3);
    for (const CanvasItem& item : sampleItems()) {
        const std::string bytes = item.encodedJSON();
        expectSameReading(bytes);
        // Goes from the empty text up to the one that lacks only its closing brace.
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) expectSameReading(bytes.substr(0, cut));
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            for (char replacement : replacements) {
                // Leaves the text as it was, which has already been compared above.
                if (bytes[at] == replacement) continue;
                std::string changed = bytes;
                changed[at] = replacement;
                expectSameReading(changed);
            }
        }
    }
}

// Members in ascending key order, as the writer puts them.
std::string compactObject(const std::map<std::string, std::string>& members) {
    std::string text = "{";
    // A length above 1 means that a member already follows the brace, so a comma is due. Values go
    // in as raw JSON text, which lets callers pass broken ones.
    for (const auto& [key, value] : members) text += (text.size() > 1 ? ",\"" : "\"") + key + "\":" + value;
    return text + "}";
}

TEST(CanvasItemStoredText, OtherFormsReadLikeTheFullReader) {
    const std::string id = "\"" + numberedID(1).text() + "\"";
    // The key z has to stay last with a one-digit value. Cases below drop the last six bytes,
    // which are "z":0}, to rewrite that member, or the last byte to append another.
    const std::map<std::string, std::string> core{
        {"frame", "[[1,2],[3,4]]"}, {"id", id}, {"isCollapsed", "false"}, {"isGenerated", "false"},
        {"kind", "\"note\""},       {"z", "0"},
    };
    // Works on a copy, so no case affects the next. A map cannot repeat a key, so a repeated
    // member is written inside the value, as in the case with two texts.
    auto with = [&](const std::string& key, const std::string& value) {
        std::map<std::string, std::string> members = core;
        members[key] = value;
        return compactObject(members);
    };
    const std::string plain = compactObject(core);
    // No entry states whether it is valid, because only agreement of the two readers is checked.
    // Many sit on a limit: 18446744073709551615 is the largest unsigned 64-bit number and the next
    // entry is one too many. 9007199254740993 is 2^53 + 1, which no double can hold, and 1e400 is
    // beyond the range of a double. The runs of 15 and 16 digits lie on both sides of the length
    // that a double carries exactly for every whole number.
    const std::string cases[] = {
        plain,
        " " + plain,
        plain + " ",
        plain + "x",
        plain.substr(0, plain.size() - 1) + ",}",
        "{}",
        "[]",
        // keys in another order, repeated, unknown, escaped or null
        R"({"z":5,"kind":"note","isGenerated":true,"isCollapsed":false,"id":)" + id + R"(,"frame":[[1,2],[3,4]]})",
        plain.substr(0, plain.size() - 1) + R"(,"z":7})",
        with("text", R"("a","text":"b")"),
        with("zz", R"([1,{"a":null}])"),
        with("s", "1"),
        plain.substr(0, plain.size() - 1) + R"(,"\u0074ext":"escaped key"})",
        with("text", "null"),
        with("color", "null"),
        with("fileID", "null"),
        with("expandedSize", "null"),
        with("frame", "null"),
        with("isGenerated", "null"),
        // texts with escapes, raw bytes, control bytes and ids in other forms
        with("text", R"("a\"b\\c\/d\n\u00e9\ud83d\udcc1")"),
        with("path", "\"caf\xe9 \xff\x7f\""),
        with("path", std::string("\"a\x01\"")),
        with("text", R"("\ud800")"),
        with("subtitle", R"("")"),
        with("parentID", R"("abcdef01-2345-6789-abcd-ef0123456789")"),
        with("parentID", R"("abcdef01-2345-6789-abcd-ef012345678g")"),
        with("parentID", R"("abcdef0112345-6789-abcd-ef0123456789")"),
        with("toID", "17"),
        with("parentID", R"("\u0041BCDEF01-2345-6789-abcd-ef0123456789")"),
        with("parentID", R"("ABCDEF01\u002d2345-6789-abcd-ef0123456789")"),
        with("parentID", R"("ABCDEF01-2345-6789-abcd-ef012345678")"),
        with("parentID", R"("ABCDEF01-2345-6789-abcd-ef01234567890")"),
        with("parentID", R"("ABCDEF01-2345-6789-abcd-ef0123456789)"),
        with("parentID", R"("ABCDEF01-2345-6789-abcd-ef0123456789"")"),
        with("parentID", "\"ABCDEF01-2345-6789-abcd-ef0123456789\xc3\""),
        with("parentID", R"("ABCDEF01-2345-6789-abcd-ef0123456789 ")"),
        // keys that start like ours, or end early
        with("fil", "1"),
        with("fileIDs", "1"),
        with("i", "1"),
        with("isCollapsedX", "true"),
        plain.substr(0, plain.size() - 6) + R"("z"0})",
        plain.substr(0, plain.size() - 6) + R"("z":})",
        plain.substr(0, plain.size() - 6) + R"("z:0})",
        R"({"excludesAISorting":true})",
        R"({"excludesAISortin":true})",
        R"({"expandedSize":[1,2]})",
        // numbers in every form
        with("expandedSize", "[1e2,1.0]"),
        with("expandedSize", "[-0,-0.0]"),
        with("expandedSize", "[0.1e1,1E-2]"),
        with("expandedSize", "[123456789012345,1234567890123456]"),
        with("expandedSize", "[0.30000000000000004,9007199254740993]"),
        with("expandedSize", "[-999999999999999,0.000000000000001]"),
        with("expandedSize", "[1e400,1]"),
        with("expandedSize", "[1e-400,01]"),
        with("expandedSize", "[1.,.5]"),
        with("expandedSize", "[-,1]"),
        with("expandedSize", "[1,2,3]"),
        with("expandedSize", "[1]"),
        with("frame", "[[1,2],[3]]"),
        with("frame", "[1,2,3,4]"),
        with("z", "-"),
        with("z", "\"high\""),
        with("fileID", "18446744073709551615"),
        with("fileID", "18446744073709551616"),
        with("fileID", "9007199254740992.0"),
        with("fileID", "9007199254740994.0"),
        with("fileID", "-1"),
        with("fileID", "0"),
        with("fileID", "00"),
        with("fileID", "07"),
        with("fileID", "999999999999999"),
        with("fileID", "1000000000000000"),
        with("fileID", "9007199254740993"),
        with("fileID", "1e3"),
        with("fileID", "12.0"),
        with("fileID", "12."),
        with("fileID", "-0"),
        with("fileID", "1.5"),
        // values of the wrong kind or unknown cases
        with("kind", "\"region\""),
        with("kind", "\"Region\""),
        with("color", "\"mauve\""),
        with("color", "1"),
        with("role", "\"row\""),
        with("role", "\"boss\""),
        with("bookmark", "\"AQID\""),
        with("bookmark", "\"AQI\""),
        with("excludesAISorting", "\"yes\""),
        with("excludesAISorting", "true"),
        with("isCollapsed", "tru"),
    };
    for (const std::string& bytes : cases) expectSameReading(bytes);
}

}  // namespace
}  // namespace tesselwick
