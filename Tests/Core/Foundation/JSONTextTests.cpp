#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>
#include <vector>

#include "Foundation/JSONText.h"

namespace tesselwick {
namespace {

// The number the full decoder reads from `text`, taken apart so that the form
// (exact signed, exact unsigned or double) and the bits can be compared.
struct Reading {
    bool read = false;
    std::size_t end = 0;
    std::optional<std::int64_t> exactSigned;
    std::optional<std::uint64_t> exactUnsigned;
    std::uint64_t bits = 0;
    friend bool operator==(const Reading&, const Reading&) = default;
};

Reading reading(std::optional<JSONNumber> number, std::size_t end) {
    if (!number) return {};
    return {true, end, number->exactInt64(), number->exactUInt64(), std::bit_cast<std::uint64_t>(number->value())};
}

Reading fullReading(std::string_view text) {
    JSONText::NumberExtent extent = JSONText::scanNumber(text, 0);
    if (!extent.wellFormed) return {};
    return reading(JSONText::numberValue(text.substr(0, extent.end), extent.integral), extent.end);
}

void expectSameNumber(const std::string& text) {
    SCOPED_TRACE(text);
    std::size_t position = 0;
    std::optional<JSONNumber> number = JSONText::readNumber(text, position);
    Reading quick = reading(number, position);
    EXPECT_EQ(quick, fullReading(text));
    std::size_t doublePosition = 0;
    std::optional<double> value = JSONText::readDouble(text, doublePosition);
    EXPECT_EQ(value.has_value(), quick.read);
    if (value) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*value), quick.bits);
        EXPECT_EQ(doublePosition, quick.end);
    }
}

TEST(JSONTextNumbers, ReadingInOnePassGivesTheFullReadersValueAndForm) {
    const char* cases[] = {
        "0", "-0", "0.0", "-0.0", "7", "-7", "01", "-01", "1.", ".5", "-", "+1", "1e5", "1E-5", "1.5e+3",
        "123456789012345", "-123456789012345", "1234567890123456", "0.123456789012345", "0.1234567890123456",
        "999999999999999.5", "0.30000000000000004", "9007199254740993", "18446744073709551615",
        "18446744073709551616", "-9223372036854775808", "-9223372036854775809", "1e400", "1e-400", "0.1", "0.2",
        "0.3", "2.675", "1.005", "5e-324", "0.000000000000001", "100000000000000.0", "3.14159,", "42]", "12x",
    };
    for (const char* text : cases) expectSameNumber(text);
}

TEST(JSONTextNumbers, RandomDecimalsReadAlike) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        int digits = 1 + int(random() % 17);
        int point = int(random() % std::uint64_t(digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0) text += '.';
            text += char('0' + (d == 0 && digits > 1 && point != 1 ? 1 + random() % 9 : random() % 10));
        }
        expectSameNumber(text);
    }
}

// A double's text as the encoder has always written it: the shortest that
// reads back, plain or with an exponent, whichever is shorter.
std::string shortestText(double value) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value == 0 ? 0.0 : value).ptr);
}

std::string writtenText(double value) {
    std::string out;
    JSONText::appendNumber(out, JSONNumber(value));
    return out;
}

// Whole numbers are written without the shortest-digits search; where the
// exponent form is shorter (100000 is "1e+05") or the number is too large to
// be exact, the text must still be the same.
TEST(JSONTextNumbers, WholeNumbersAreWrittenAsTheShortestDoubleText) {
    std::vector<double> values;
    for (int n = -200000; n <= 1200000; ++n) values.push_back(n);
    for (double power = 1; power < 1e22; power *= 10) {
        for (double lead : {1.0, 2.0, 9.0, 12.0, 15.0, 120.0, 1001.0, 12345.0}) {
            for (double value : {lead * power, lead * power + 1, lead * power - 1}) {
                values.push_back(value);
                values.push_back(-value);
            }
        }
    }
    std::mt19937_64 random(11);
    for (int i = 0; i < 100000; ++i) {
        const int bits = 1 + int(random() % 60);
        const double value = static_cast<double>(random() >> (64 - bits));
        values.push_back(value);
        values.push_back(std::ldexp(value, -int(random() % 4)));  // halves and quarters go the long way
    }
    values.insert(values.end(), {-0.0, 9007199254740991.0, 9007199254740992.0, 9007199254740993.0, 0.5, -2.25});
    for (double value : values) ASSERT_EQ(writtenText(value), shortestText(value)) << std::bit_cast<std::uint64_t>(value);
}

TEST(JSONTextStrings, EscapesOnlyQuotesBackslashesAndControlBytes) {
    std::string out;
    JSONText::appendString(out, std::string("a\"b\\c/d\n\t\r\b\f\x01\x1f\x7f\xc3\xa9\xff\0", 19));
    EXPECT_EQ(out, "\"a\\\"b\\\\c/d\\n\\t\\r\\b\\f\\u0001\\u001f\x7f\xc3\xa9\xff\\u0000\"");
}

}  // namespace
}  // namespace tesselwick
