#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tesselwick {

// A 128-bit identifier. Its text form is upper-case and hyphenated; comparing
// the bytes gives the same order as comparing those texts ("id text order").
class UUID {
public:
    UUID() = default;  // all zero
    explicit UUID(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    // A fresh random (version 4) identifier.
    static UUID random();
    // Parses the hyphenated 8-4-4-4-12 form, any letter case.
    static std::optional<UUID> parse(std::string_view text);
    // The same into `out` (left alone when the text is no id): readers of
    // many ids write each straight into its place.
    static bool parse(std::string_view text, UUID& out);

    std::string text() const;
    // Appends the text form, without a string of its own.
    void appendText(std::string& out) const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    // Byte order, compared as two big-endian halves: ids key every map of a
    // board, and the defaulted form calls memcmp for each comparison.
    friend std::strong_ordering operator<=>(const UUID& a, const UUID& b) {
        if (auto high = a.half(0) <=> b.half(0); high != 0) return high;
        return a.half(8) <=> b.half(8);
    }
    // Two word compares, inline: the defaulted form calls memcmp, and ids
    // are compared in every hash look-up of a board.
    friend bool operator==(const UUID& a, const UUID& b) {
        return a.word(0) == b.word(0) && a.word(8) == b.word(8);
    }

private:
    std::uint64_t word(std::size_t offset) const {
        std::uint64_t value;
        std::memcpy(&value, bytes_.data() + offset, sizeof value);
        return value;
    }
    std::uint64_t half(std::size_t offset) const {
        std::uint64_t value;
        std::memcpy(&value, bytes_.data() + offset, sizeof value);
        if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
        return value;
    }

    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace tesselwick

template <>
struct std::hash<tesselwick::UUID> {
    std::size_t operator()(const tesselwick::UUID& id) const noexcept;
};
