/*
 * Holds the reader's less frequent steps: finding the end of a text, matching a key near the end
 * of the bytes, and reading numbers and fixed arrays of them. The reading steps work at position_
 * and move it on. One that fails inside an array leaves position_ there, so the caller has to read
 * the object again another way.
 */
#include "Foundation/CompactJSONReader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "Foundation/JSONText.h"

namespace tesselwick {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The high bit set in each byte of `word` below `limit` (at most 0x80); only
// the lowest flagged byte is sure, as a borrow may flag the bytes above it.
constexpr std::uint64_t bytesBelow(std::uint64_t word, std::uint8_t limit) {
    return (word - kOnes * limit) & ~word & kHighBits;
}

// XOR turns a byte equal to `c` into zero, the one value below 1.
constexpr std::uint64_t bytesEqual(std::uint64_t word, char c) {
    return bytesBelow(word ^ (kOnes * static_cast<std::uint8_t>(c)), 1);
}

bool endsText(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

}  // namespace

std::size_t CompactJSONReader::plainTextLength(std::string_view rest) {
    // Eight bytes at a time to the first quote, backslash or control byte.
    std::size_t i = 0;
    for (; i + 8 <= rest.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, rest.data() + i, 8);
        std::uint64_t flags = bytesEqual(word, '"') | bytesEqual(word, '\\') | bytesBelow(word, 0x20);
        if (flags != 0) {
            static_assert(std::endian::native == std::endian::little);
            // The lowest flag is sure in each of the three masks, so it is in their union too. In
            // little-endian order it is the first such byte: a quote in the third byte sets bit
            // 23, and 23 / 8 = 2.
            i += static_cast<std::size_t>(std::countr_zero(flags)) / 8;
            return rest[i] == '"' ? i : std::string_view::npos;
        }
    }
    for (; i < rest.size(); ++i)
        if (endsText(rest[i])) return rest[i] == '"' ? i : std::string_view::npos;
    return std::string_view::npos;
}

// `rest` must hold at least name_.size() + 2 bytes; matches() checks that before it calls.
bool CompactJSONReader::matchesBytewise(std::string_view rest, const Key& key) {
    for (std::size_t i = 0; i < key.name_.size() + 2; ++i) {
        auto expected = static_cast<char>(key.words_[i / 8] >> (8 * (i % 8)));
        if (rest[i] != expected) return false;
    }
    return true;
}

std::optional<JSONNumber> CompactJSONReader::number() { return JSONText::readNumber(bytes_, position_); }

std::optional<std::pair<double, double>> CompactJSONReader::numberPair() {
    if (!consume('[')) return std::nullopt;
    std::optional<double> first = numberValue();
    if (!first || !consume(',')) return std::nullopt;
    std::optional<double> second = numberValue();
    if (!second || !consume(']')) return std::nullopt;
    return std::pair{*first, *second};
}

// Reads [[1,2],[3,4]] as origin (1, 2) and size (3, 4).
std::optional<Rect> CompactJSONReader::rect() {
    if (!consume('[')) return std::nullopt;
    std::optional<std::pair<double, double>> origin = numberPair();
    if (!origin || !consume(',')) return std::nullopt;
    std::optional<std::pair<double, double>> size = numberPair();
    if (!size || !consume(']')) return std::nullopt;
    return Rect(Point{origin->first, origin->second}, Size{size->first, size->second});
}

}  // namespace tesselwick
