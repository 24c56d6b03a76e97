/*
 * Checks the small value types and conversions: rectangles, UUIDs, the FNV-1a hash, clamping and
 * rounding of numbers, and Base64. Tests are independent and mostly compare results with fixed
 * values. UUIDs get the closest look: parsing is tried with each byte value at each position, and
 * ordering is compared with the order of their texts.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/Base64.h"
#include "Foundation/FNV1a.h"
#include "Foundation/Numeric.h"
#include "Foundation/Rect.h"
#include "Foundation/UUID.h"

using namespace tesselwick;

namespace {

TEST(Rect, StandardizesNegativeSizes) {
    // A negative size extends back from the origin: x runs from 10 - 4 = 6 to 10, y from 20 - 6 =
    // 14 to 20. The accessors already give the standardized values.
    Rect r(10, 20, -4, -6);
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.minY(), 14);
    EXPECT_EQ(r.maxY(), 20);
    EXPECT_EQ(r.width(), 4);
    EXPECT_EQ(r.height(), 6);
    EXPECT_EQ(r.center(), (Point{8, 17}));
    EXPECT_EQ(r.standardized(), Rect(6, 14, 4, 6));
}

TEST(Rect, IntersectsNeedsPositiveAreaAndContainsIsHalfOpen) {
    Rect a(0, 0, 10, 10);
    EXPECT_TRUE(a.intersects(Rect(9, 9, 5, 5)));
    EXPECT_FALSE(a.intersects(Rect(10, 0, 5, 5)));   // touching edge
    EXPECT_FALSE(a.intersects(Rect(5, 5, 0, 3)));    // zero width
    EXPECT_TRUE(a.intersects(Rect(12, 12, -5, -5))); // negative size standardized
    // The low edges belong to the rectangle and the high ones do not, so a point on a shared edge
    // lies in only one of two neighbors. A rectangle still contains itself, although its far
    // corner is excluded as a point.
    EXPECT_TRUE(a.contains(Point{0, 0}));
    EXPECT_FALSE(a.contains(Point{10, 5}));
    EXPECT_FALSE(a.contains(Point{5, 10}));
    EXPECT_TRUE(a.contains(Rect(0, 0, 10, 10)));
    // It starts inside but reaches x = 11.
    EXPECT_FALSE(a.contains(Rect(1, 1, 10, 1)));
}

TEST(Rect, UnionOfRects) {
    std::vector<Rect> none;
    // No rectangles give no value, not an empty rectangle at the origin.
    EXPECT_EQ(Rect::unionOf(none), std::nullopt);
    std::vector<Rect> one{Rect(1, 2, 3, 4)};
    EXPECT_EQ(Rect::unionOf(one), Rect(1, 2, 3, 4));
    std::vector<Rect> two{Rect(0, 0, 1, 1), Rect(5, -3, 2, 2)};
    // The union spans x from 0 to 7 and y from -3 to 1, hence 7 by 4.
    EXPECT_EQ(Rect::unionOf(two), Rect(0, -3, 7, 4));
}

TEST(UUIDText, UpperCaseHyphenatedAndParsedInAnyCase) {
    auto id = UUID::parse("0a1b2c3d-4e5f-6789-abcd-ef0123456789");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->text(), "0A1B2C3D-4E5F-6789-ABCD-EF0123456789");
    EXPECT_EQ(UUID::parse(id->text()), id);
    EXPECT_EQ(id->bytes().front(), 0x0A);
    EXPECT_EQ(id->bytes()[7], 0x89);
    EXPECT_EQ(id->bytes().back(), 0x89);
    // Several of these have the correct length of 36, such as the one in braces, so a length check
    // alone would let them through.
    const char* bad[] = {"", "0A1B2C3D4E5F6789ABCDEF0123456789", "0A1B2C3D-4E5F-6789-ABCD-EF012345678",
                         "0A1B2C3D-4E5F-6789-ABCD-EF01234567890", "0A1B2C3D-4E5F-6789-ABCD_EF0123456789",
                         "GA1B2C3D-4E5F-6789-ABCD-EF0123456789", "{0A1B2C3D-4E5F-6789-ABCD-EF01234567}",
                         "0A1B2C3D-4E5F-6789-ABCD-EF012345678G", "0A1B2C3D-4E5F-6789-ABCD-EF012345678-",
                         "0A1B2C3D-4E5F-6789-ABCD-EF012345678\xc3", "0A1B2C3D-4E5F-6789-AB-D-EF0123456789"};
    for (const char* text : bad) EXPECT_EQ(UUID::parse(text), std::nullopt) << text;
}

// Every byte value at every place of the text: accepted exactly where it
// belongs there, and a digit gives its own value to its own half-byte.
TEST(UUIDText, EveryByteAtEveryPlace) {
    const std::string base = "01234567-89AB-CDEF-0123-456789ABCDEF";
    // Works out digit values separately from the parser, so the expectation does not rest on the
    // code being tested.
    auto digitValue = [](int c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    const std::array<std::uint8_t, 16> baseBytes = UUID::parse(base)->bytes();
    // Counts digits only, so hyphens do not shift it. The digit at place 9 follows one hyphen and
    // has index 8: it is the high half of byte 4.
    int digitIndex = 0;
    for (std::size_t place = 0; place < base.size(); ++place) {
        bool hyphen = base[place] == '-';
        // The text is a std::string, so a NUL can be placed in it like any other byte.
        for (int c = 0; c < 256; ++c) {
            std::string text = base;
            text[place] = static_cast<char>(c);
            std::optional<UUID> id = UUID::parse(text);
            bool expected = hyphen ? c == '-' : digitValue(c) >= 0;
            ASSERT_EQ(id.has_value(), expected) << "byte " << c << " at " << place;
            if (!id || hyphen) continue;
            std::array<std::uint8_t, 16> bytes = baseBytes;
            // Only the half-byte of the changed digit may differ from the base. An even index is
            // the high half: an 'F' there turns 0x89 into 0xF9 and leaves the 9 alone.
            std::uint8_t& changed = bytes[digitIndex / 2];
            changed = digitIndex % 2 == 0 ? (changed & 0x0F) | digitValue(c) << 4 : (changed & 0xF0) | digitValue(c);
            ASSERT_EQ(id->bytes(), bytes) << "byte " << c << " at " << place;
        }
        if (!hyphen) ++digitIndex;
    }
    EXPECT_EQ(digitIndex, 32);
    // The loop builds its expectations from these parsed bytes, so they are checked against a
    // written-out list as well.
    EXPECT_EQ(baseBytes, (std::array<std::uint8_t, 16>{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23,
                                                       0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));
}

TEST(UUIDText, RandomIdsAreVersion4AndDistinct) {
    std::set<UUID> seen;
    for (int i = 0; i < 1000; ++i) {
        UUID id = UUID::random();
        // Character 14 is the version digit. Character 19 carries the variant, whose top two bits
        // are 10, which leaves 8, 9, A or B.
        EXPECT_EQ(id.text()[14], '4');
        EXPECT_NE(std::string("89AB").find(id.text()[19]), std::string::npos);
        EXPECT_EQ(UUID::parse(id.text()), id);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(UUIDText, OrderEqualsTextOrder) {
    std::vector<UUID> ids;
    for (int i = 0; i < 200; ++i) ids.push_back(UUID::random());
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_EQ(ids[i - 1] < ids[i], ids[i - 1].text() < ids[i].text());
}

TEST(UUIDText, OrderFollowsEveryByteInTextOrder) {
    // Pairs differing in one chosen byte: each half, both sides of the
    // boundary between halves, high-bit bytes, and the last byte.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
        {"01000000-0000-0000-0000-000000000000", "00FFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"},
        {"7F000000-0000-0000-0000-000000000000", "80000000-0000-0000-0000-000000000000"},
        {"00000000-0000-00FF-0000-000000000000", "00000000-0000-0100-0000-000000000000"},
        {"00000000-0000-0000-FF00-000000000000", "00000000-0000-0001-0000-000000000000"},
        {"FFFFFFFF-FFFF-FFFF-7FFF-FFFFFFFFFFFF", "FFFFFFFF-FFFF-FFFF-8000-000000000000"},
        {"12345678-9ABC-DEF0-1234-56789ABCDEF0", "12345678-9ABC-DEF0-1234-56789ABCDEF1"},
        {"12345678-9ABC-DEF0-1234-56789ABCDEF0", "12345678-9ABC-DEF1-1234-56789ABCDEF0"},
    };
    // Comparing the texts gives the numeric order only because all are in capitals, where the
    // digits 0 to 9 sort before A to F. Both directions are checked, so an order that is not
    // symmetric fails too.
    for (const auto& [left, right] : cases) {
        SCOPED_TRACE(left + " / " + right);
        UUID a = *UUID::parse(left);
        UUID b = *UUID::parse(right);
        EXPECT_EQ(a < b, left < right);
        EXPECT_EQ(b < a, right < left);
        EXPECT_EQ(a == b, left == right);
        EXPECT_EQ((a <=> b) == 0, left == right);
    }
}

TEST(FNV1a, KnownVectorsAndIncrementalFeeding) {
    // Hashing nothing returns the starting value of the 64-bit FNV-1a algorithm.
    EXPECT_EQ(FNV1a::hash(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(FNV1a::hash("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(FNV1a::hash("foobar"), 0x85944171f73967e8ULL);
    FNV1a pieces;
    pieces.add("foo");
    pieces.add("bar");
    // Feeding in pieces gives the hash of the joined text, so the boundary between "foo" and "bar"
    // leaves no trace in it.
    EXPECT_EQ(pieces.value(), FNV1a::hash("foobar"));
}

TEST(Numeric, ClampsBeforeConvertingAndRoundsHalvesAway) {
    EXPECT_EQ(clampToInt64(std::nan("")), 0);
    // This is 2^63 - 1024, the largest double below 2^63. Clamping to 2^63 itself would be out of
    // range for the conversion, so the bound is set one double lower, and the negative limit
    // mirrors it.
    EXPECT_EQ(clampToInt64(1e300), 9223372036854774784LL);
    EXPECT_EQ(clampToInt64(-std::numeric_limits<double>::infinity()), -9223372036854774784LL);
    // Conversion drops the fraction toward zero.
    EXPECT_EQ(clampToInt64(-3.9), -3);
    EXPECT_EQ(clampToInt64(50, 0, 10), 10);
    EXPECT_EQ(clampToInt(1e12), std::numeric_limits<int>::max());
    EXPECT_EQ(roundHalfAwayFromZero(2.5), 3);
    EXPECT_EQ(roundHalfAwayFromZero(-2.5), -3);
    EXPECT_EQ(roundHalfAwayFromZero(-2.4), -2);
}

TEST(Base64, RoundTripsAndRejectsBadText) {
    // The samples cover the three possible remainders of length by 3, and so no, one and two
    // padding signs. The last one starts with a NUL and needs its length given.
    const std::string samples[] = {"", "f", "fo", "foo", "foob", "fooba", "foobar", std::string("\0\xff\x10", 3)};
    const char* encoded[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy", "AP8Q"};
    for (size_t i = 0; i < std::size(samples); ++i) {
        EXPECT_EQ(base64Encode(samples[i]), encoded[i]);
        EXPECT_EQ(base64Decode(encoded[i]), samples[i]);
    }
    // Missing or excess padding, a line break, padding in the middle, text after the padding and a
    // character outside the alphabet are each refused outright, with no partial result.
    for (const char* bad : {"Zg=", "Z===", "Zm9v\n", "Zm=v", "====", "Zg==Zg==", "Zm9*"})
        EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
}

}  // namespace
