#include "Foundation/UUID.h"

#include <array>
#include <bit>
#include <cstring>
#include <random>

namespace tesselwick {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The value of each hex digit, any letter case; -1 for every other byte.
constexpr std::array<std::int8_t, 256> kHexValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<std::int8_t>(i);
    for (int i = 0; i < 6; ++i) {
        values['a' + i] = static_cast<std::int8_t>(10 + i);
        values['A' + i] = static_cast<std::int8_t>(10 + i);
    }
    return values;
}();

int hexValue(char c) { return kHexValues[static_cast<unsigned char>(c)]; }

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
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
        return std::nullopt;
    }
    // Where each byte's two digits start in the 8-4-4-4-12 form.
    static constexpr std::array<std::uint8_t, 16> kDigitOffsets{0,  2,  4,  6,  9,  11, 14, 16,
                                                                19, 21, 24, 26, 28, 30, 32, 34};
    // Gathered in two words held in registers and stored at once: sixteen
    // single-byte stores read back as one would stall the caller.
    int invalid = 0;
    auto word = [&](std::size_t firstByte) {
        std::uint64_t bytes = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            std::size_t offset = kDigitOffsets[firstByte + i];
            int high = hexValue(text[offset]);
            int low = hexValue(text[offset + 1]);
            invalid |= high | low;  // any -1 sets the sign bit
            bytes |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(high * 16 + low)) << (8 * i);
        }
        return bytes;
    };
    const std::array<std::uint64_t, 2> words{word(0), word(8)};
    if (invalid < 0) return std::nullopt;
    static_assert(std::endian::native == std::endian::little);
    return UUID(std::bit_cast<std::array<std::uint8_t, 16>>(words));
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
