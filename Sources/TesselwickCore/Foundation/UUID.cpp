#include "Foundation/UUID.h"

#include <array>
#include <bit>
#include <cstring>
#include <random>

namespace tesselwick {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = kOnes * 0x80;

// The high bit of each byte set when the byte lies in [low, high]; every byte
// must be below 0x80, so that no sum carries into the next byte.
constexpr std::uint64_t bytesWithin(std::uint64_t word, std::uint8_t low, std::uint8_t high) {
    return (word + kOnes * (0x80 - low)) & ~(word + kOnes * (0x7F - high)) & kHighBits;
}

// Eight hex digits of any letter case, the first in the lowest byte, as the
// four bytes they spell, the first in the lowest byte. A byte that is no hex
// digit sets a bit of `invalid`. Eight digits at once, without a branch or a
// table look-up per digit: ids are parsed by the ten thousand as a board loads.
inline std::uint64_t hexDigitBytes(std::uint64_t word, std::uint64_t& invalid) {
    invalid |= word & kHighBits;
    std::uint64_t ascii = word & ~kHighBits;
    std::uint64_t digit = bytesWithin(ascii, '0', '9');
    std::uint64_t letter = bytesWithin(ascii | kOnes * 0x20, 'a', 'f');
    invalid |= ~(digit | letter) & kHighBits;
    // A letter's low four bits are one less than its value past nine.
    std::uint64_t nibbles = (word & kOnes * 0x0F) + (letter >> 7) * 9;
    // Each digit pair into one byte, then the four bytes side by side.
    std::uint64_t pairs = ((nibbles << 4) | (nibbles >> 8)) & 0x00FF00FF00FF00FFull;
    pairs = (pairs | pairs >> 8) & 0x0000FFFF0000FFFFull;
    return (pairs | pairs >> 16) & 0xFFFFFFFFull;
}

std::mt19937_64& generator() {
    thread_local std::mt19937_64 engine([] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }());
    return engine;
}

}  // namespace

UUID UUID::random() {
    std::array<std::uint8_t, 16> bytes;
    std::uint64_t high = generator()();
    std::uint64_t low = generator()();
    std::memcpy(bytes.data(), &high, 8);
    std::memcpy(bytes.data() + 8, &low, 8);
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    return UUID(bytes);
}

std::optional<UUID> UUID::parse(std::string_view text) {
    UUID id;
    if (!parse(text, id)) return std::nullopt;
    return id;
}

bool UUID::parse(std::string_view text, UUID& out) {
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
        return false;
    }
    // The 32 digits in four words of eight, around the hyphens of the 8-4-4-4-12 form.
    auto load8 = [&](std::size_t offset) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + offset, 8);
        return word;
    };
    auto load4x2 = [&](std::size_t first, std::size_t second) {
        std::uint32_t low, high;
        std::memcpy(&low, text.data() + first, 4);
        std::memcpy(&high, text.data() + second, 4);
        return low | static_cast<std::uint64_t>(high) << 32;
    };
    std::uint64_t invalid = 0;
    const std::uint64_t first = hexDigitBytes(load8(0), invalid) | hexDigitBytes(load4x2(9, 14), invalid) << 32;
    const std::uint64_t second = hexDigitBytes(load4x2(19, 24), invalid) | hexDigitBytes(load8(28), invalid) << 32;
    if (invalid != 0) return false;
    // Stored as two words where they belong: gathered in a temporary, they
    // would be read back whole before the two stores reached it.
    static_assert(std::endian::native == std::endian::little);
    std::memcpy(out.bytes_.data(), &first, 8);
    std::memcpy(out.bytes_.data() + 8, &second, 8);
    return true;
}

std::string UUID::text() const {
    std::string out;
    appendText(out);
    return out;
}

void UUID::appendText(std::string& out) const {
    char text[36];
    char* next = text;
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) *next++ = '-';
        *next++ = kHexDigits[bytes_[i] >> 4];
        *next++ = kHexDigits[bytes_[i] & 0x0F];
    }
    out.append(text, sizeof text);
}

}  // namespace tesselwick

std::size_t std::hash<tesselwick::UUID>::operator()(const tesselwick::UUID& id) const noexcept {
    std::uint64_t a, b;
    std::memcpy(&a, id.bytes().data(), 8);
    std::memcpy(&b, id.bytes().data() + 8, 8);
    return static_cast<std::size_t>(a ^ (b * 0x9E3779B97F4A7C15ULL));
}
