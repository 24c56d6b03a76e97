#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tesselwick {

// An item's colour, stored as its case name.
enum class CanvasColor { yellow, orange, red, pink, purple, blue, teal, green, gray };

// Every case, in declaration order.
inline constexpr std::array<CanvasColor, 9> kAllCanvasColors{
    CanvasColor::yellow, CanvasColor::orange, CanvasColor::red,   CanvasColor::pink, CanvasColor::purple,
    CanvasColor::blue,   CanvasColor::teal,   CanvasColor::green, CanvasColor::gray};

struct RGBColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    friend bool operator==(const RGBColor&, const RGBColor&) = default;
};

std::string_view canvasColorText(CanvasColor color);
std::optional<CanvasColor> parseCanvasColor(std::string_view text);

// Red, green and blue from 0 to 1.
RGBColor canvasColorRGB(CanvasColor color);

// Colour number i of the cycle blue, green, orange, purple, teal, pink, yellow,
// red; only the low three bits of i count, so 8 is blue and -1 is red.
CanvasColor canvasColorCycling(std::int64_t i);

}  // namespace tesselwick
