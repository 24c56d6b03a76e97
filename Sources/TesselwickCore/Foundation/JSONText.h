#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/JSONValue.h"

namespace tesselwick {

// The JSON text helpers shared by JSONValue's coder and the direct readers
// and writers of stored records, so that every path writes the same bytes and
// reads numbers to the same values.
namespace JSONText {

// Appends `text` quoted: the quote, the backslash and control characters are
// escaped, every other byte is kept as it is (slashes too).
void appendString(std::string& out, std::string_view text);
// Integers exactly, doubles as the shortest text that reads back the same,
// -0 as 0. Throws JSONEncodeError for NaN or an infinity.
void appendNumber(std::string& out, const JSONNumber& number);

// Where the number that starts at `start` ends, following JSON's grammar. When
// the text breaks the grammar, `end` is the offset of the byte that broke it.
struct NumberExtent {
    std::size_t end = 0;
    bool wellFormed = false;
    bool integral = false;  // no fraction and no exponent
};
NumberExtent scanNumber(std::string_view bytes, std::size_t start);
// The value of well-formed number text: integers that fit 64 bits keep their
// exact value (but -0 is the double -0). Nothing when beyond a double's range.
std::optional<JSONNumber> numberValue(std::string_view text, bool integral);

// A number written "-"? digits ("." digits)? with at most 15 digits in all
// and no exponent. Its digits form an integer below 2^53, exact as a double,
// and one division by an exact power of ten rounds correctly, so its value
// equals what from_chars reads from the same text.
struct PlainNumber {
    std::uint64_t digits = 0;
    int fractionDigits = 0;
    bool negative = false;

    double value() const;
    // The value in numberValue's form: exact unless it has a fraction or is -0.
    JSONNumber number() const;
};
// Reads a plain number at `position` and moves past it; nothing (and
// `position` unchanged) for any other text, a leading zero before a digit included.
std::optional<PlainNumber> readPlainNumber(std::string_view bytes, std::size_t& position);

// Reads the number at `position` and moves past it: the same value as
// scanNumber and numberValue give, but plain numbers in one pass. Nothing
// when the text is not a number.
std::optional<JSONNumber> readNumber(std::string_view bytes, std::size_t& position);
// readNumber's value as a double, without the exact integer.
std::optional<double> readDouble(std::string_view bytes, std::size_t& position);
// readDouble for a number that is not plain.
std::optional<double> readOtherDouble(std::string_view bytes, std::size_t& position);

// Inline: a stored item holds half a dozen numbers, and a board thousands of items.

inline double PlainNumber::value() const {
    // Exact powers of ten as doubles: 10^22 is the largest a double holds exactly.
    static constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    double magnitude = static_cast<double>(digits);
    if (fractionDigits > 0) magnitude /= kExactPowersOfTen[fractionDigits];
    return negative ? -magnitude : magnitude;  // "-0" is the double -0
}

inline std::optional<PlainNumber> readPlainNumber(std::string_view bytes, std::size_t& position) {
    constexpr std::ptrdiff_t kMaxDigits = 15;
    const char* next = bytes.data() + position;
    const char* const end = bytes.data() + bytes.size();
    auto isDigitAt = [&](const char* at) { return at < end && static_cast<unsigned char>(*at - '0') < 10; };
    // Digits read into `digits`; past 19 of them it wraps, but then the number is not plain anyway.
    auto readDigits = [&](std::uint64_t& digits) {
        const char* first = next;
        for (; isDigitAt(next); ++next) digits = digits * 10 + static_cast<std::uint64_t>(*next - '0');
        return next - first;
    };
    PlainNumber number;
    number.negative = next < end && *next == '-';
    if (number.negative) ++next;
    if (!isDigitAt(next) || (*next == '0' && isDigitAt(next + 1))) return std::nullopt;
    std::ptrdiff_t count = readDigits(number.digits);
    if (next < end && *next == '.') {
        ++next;
        std::ptrdiff_t fraction = readDigits(number.digits);
        if (fraction == 0 || fraction > kMaxDigits) return std::nullopt;
        number.fractionDigits = static_cast<int>(fraction);
        count += fraction;
    }
    if (count > kMaxDigits || (next < end && (*next == 'e' || *next == 'E'))) return std::nullopt;
    position = static_cast<std::size_t>(next - bytes.data());
    return number;
}

inline std::optional<double> readDouble(std::string_view bytes, std::size_t& position) {
    if (std::optional<PlainNumber> plain = readPlainNumber(bytes, position)) return plain->value();
    return readOtherDouble(bytes, position);
}

}  // namespace JSONText

}  // namespace tesselwick
