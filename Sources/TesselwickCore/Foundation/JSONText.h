#pragma once

#include <cstddef>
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
// Reads the number at `position` and moves past it: the same value as
// scanNumber and numberValue give, but short plain numbers (at most 15
// digits, no exponent) in one pass. Nothing when the text is not a number.
std::optional<JSONNumber> readNumber(std::string_view bytes, std::size_t& position);
// readNumber's value as a double, without the exact integer.
std::optional<double> readDouble(std::string_view bytes, std::size_t& position);

}  // namespace JSONText

}  // namespace tesselwick
