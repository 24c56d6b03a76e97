#pragma once

#include <array>
#include <compare>
#include <cstdint>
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

    friend auto operator<=>(const UUID&, const UUID&) = default;
    friend bool operator==(const UUID&, const UUID&) = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace tesselwick

template <>
struct std::hash<tesselwick::UUID> {
    std::size_t operator()(const tesselwick::UUID& id) const noexcept;
};
