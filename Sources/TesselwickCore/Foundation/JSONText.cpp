/*
 * Writes strings and numbers as JSON text and reads numbers back. Reading tries the one-pass plain
 * form first and otherwise scans the grammar for the number's extent, then converts exactly that
 * stretch. Integers stay apart from doubles in both directions, so 64-bit values beyond 2^53 are
 * not rounded. Failure to read gives an empty result, while writing a number that is not finite
 * throws.
 */
#include "Foundation/JSONText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tesselwick {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Takes an unsigned char so that UTF-8 bytes from 0x80 up compare above 0x20 and stay unescaped.
bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

void appendEscaped(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
    }
}

// The number at `position` the long way, moving past it.
std::optional<JSONNumber> scannedNumber(std::string_view bytes, std::size_t& position) {
    JSONText::NumberExtent extent = JSONText::scanNumber(bytes, position);
    // Malformed text leaves `position` alone, whereas a well-formed number beyond a double's range
    // moves it on and still gives nothing.
    if (!extent.wellFormed) return std::nullopt;
    std::optional<JSONNumber> value =
        JSONText::numberValue(bytes.substr(position, extent.end - position), extent.integral);
    position = extent.end;
    return value;
}

// A whole number of magnitude below 2^53 (the most stored numbers are) written
// as to_chars writes the double, without its search for the shortest digits:
// the plain digits, unless the exponent form is shorter ("1e+05" for 100000).
// Returns the end, or nullptr when the number is no such one or takes the
// exponent form.
char* wholeNumberText(double value, char* first, char* last) {
    constexpr double kExact = 9007199254740992.0;  // 2^53
    // Written as a negated "less than" so that NaN is turned away too, before the cast to an
    // integer.
    if (!(std::fabs(value) < kExact) || std::trunc(value) != value) return nullptr;
    char* const end = std::to_chars(first, last, static_cast<std::int64_t>(value)).ptr;
    const char* const digits = first + (value < 0 ? 1 : 0);
    const char* significant = end;
    while (significant - digits > 1 && significant[-1] == '0') --significant;
    // d.ddd then "e+" and a two-digit exponent: the number has at most 16 digits.
    const std::ptrdiff_t kept = significant - digits;
    // For 100000 one digit is kept, the exponent form takes 5 characters against 6, and the answer
    // is nullptr. For 120000 it would take 7 ("1.2e+05"), so the plain digits stand. A tie, as
    // with 10000, also stays plain.
    const std::ptrdiff_t exponentForm = (kept == 1 ? 1 : kept + 1) + 4;
    return end - digits <= exponentForm ? end : nullptr;
}

}  // namespace

void JSONText::appendString(std::string& out, std::string_view text) {
    out.push_back('"');
    // Runs of plain bytes are copied whole.
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (!needsEscape(c)) continue;
        out.append(text.data() + plainStart, i - plainStart);
        appendEscaped(out, c);
        plainStart = i + 1;
    }
    out.append(text.data() + plainStart, text.size() - plainStart);
    out.push_back('"');
}

void JSONText::appendNumber(std::string& out, const JSONNumber& number) {
    char buffer[32];
    std::to_chars_result result;
    // The exact integers are asked for first, since going through the double could change their
    // last digits.
    if (auto exact = number.exactInt64()) {
        result = std::to_chars(buffer, buffer + sizeof buffer, *exact);
    } else if (auto exactUnsigned = number.exactUInt64()) {
        result = std::to_chars(buffer, buffer + sizeof buffer, *exactUnsigned);
    } else {
        double value = number.value();
        if (!std::isfinite(value)) throw JSONEncodeError("A number is not finite.");
        if (value == 0) value = 0;  // -0 is written as 0
        if (char* end = wholeNumberText(value, buffer, buffer + sizeof buffer)) {
            out.append(buffer, end);
            return;
        }
        // Shortest text that reads back as the same double; whole numbers have no fraction.
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    }
    out.append(buffer, result.ptr);
}

JSONText::NumberExtent JSONText::scanNumber(std::string_view bytes, std::size_t start) {
    std::size_t i = start;
    // Past the end this yields a NUL, which fails every test below, so the scan needs no other
    // bounds checks.
    auto at = [&](std::size_t index) { return index < bytes.size() ? bytes[index] : '\0'; };
    auto digits = [&] {
        while (isDigit(at(i))) ++i;
    };
    NumberExtent extent;
    extent.integral = true;
    if (at(i) == '-') ++i;
    // A leading zero ends the integer part: "012" is well formed with its end after the 0, and the
    // caller meets the "12".
    if (at(i) == '0') {
        ++i;
    } else if (at(i) >= '1' && at(i) <= '9') {
        digits();
    } else {
        extent.end = i;
        return extent;
    }
    if (at(i) == '.') {
        extent.integral = false;
        ++i;
        if (!isDigit(at(i))) {
            extent.end = i;
            return extent;
        }
        digits();
    }
    if (at(i) == 'e' || at(i) == 'E') {
        extent.integral = false;
        ++i;
        if (at(i) == '+' || at(i) == '-') ++i;
        if (!isDigit(at(i))) {
            extent.end = i;
            return extent;
        }
        digits();
    }
    extent.end = i;
    extent.wellFormed = true;
    return extent;
}

std::optional<JSONNumber> JSONText::numberValue(std::string_view text, bool integral) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (integral) {
        if (*first == '-') {
            std::int64_t value;
            auto [end, error] = std::from_chars(first, last, value);
            // -0 is left to the double conversion below, as an integer would lose its sign.
            // Integers too large for 64 bits, such as 18446744073709551616, fall through the same
            // way and are rounded.
            if (error == std::errc() && end == last && value != 0) return JSONNumber::fromInt64(value);
        } else {
            std::uint64_t value;
            auto [end, error] = std::from_chars(first, last, value);
            if (error == std::errc() && end == last) return JSONNumber::fromUInt64(value);
        }
    }
    double value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone here; strtod tells overflow from underflow.
        value = std::strtod(std::string(text).c_str(), nullptr);
        // "1e400" becomes infinite and gives nothing, while "1e-400" underflows to a finite value
        // and is accepted.
        if (!std::isfinite(value)) return std::nullopt;
    } else if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return JSONNumber(value);
}

JSONNumber JSONText::PlainNumber::number() const {
    // "2.50" holds digits 250 with two fraction digits and becomes 2.5. Past this line the number
    // is whole with at most 15 digits, so the cast and the negation cannot overflow.
    if (fractionDigits > 0 || (negative && digits == 0)) return JSONNumber(value());
    if (negative) return JSONNumber::fromInt64(-static_cast<std::int64_t>(digits));
    return JSONNumber::fromUInt64(digits);
}

std::optional<JSONNumber> JSONText::readNumber(std::string_view bytes, std::size_t& position) {
    // A failed plain read leaves `position` unchanged, so the full scan starts again at the
    // number's first byte.
    if (std::optional<PlainNumber> plain = readPlainNumber(bytes, position)) return plain->number();
    return scannedNumber(bytes, position);
}

std::optional<double> JSONText::readOtherDouble(std::string_view bytes, std::size_t& position) {
    std::optional<JSONNumber> number = scannedNumber(bytes, position);
    if (!number) return std::nullopt;
    return number->value();
}

}  // namespace tesselwick
