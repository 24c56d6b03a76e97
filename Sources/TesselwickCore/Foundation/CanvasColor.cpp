/*
 * Maps each canvas colour to its stored text and its RGB value, and picks colours in rotation. One
 * table serves the lookups in both directions, so a colour's text and components can't drift
 * apart; the rotation has its own order.
 */
#include "Foundation/CanvasColor.h"

#include <cstddef>

namespace tesselwick {

namespace {

struct ColorEntry {
    CanvasColor color;
    std::string_view text;
    RGBColor rgb;
};

// The texts are what parsing accepts, so changing one makes values stored under the old text
// unreadable.
constexpr std::array<ColorEntry, 9> kEntries{{
    {CanvasColor::yellow, "yellow", {1.00, 0.84, 0.30}},
    {CanvasColor::orange, "orange", {1.00, 0.62, 0.26}},
    {CanvasColor::red, "red", {0.96, 0.38, 0.36}},
    {CanvasColor::pink, "pink", {0.95, 0.47, 0.70}},
    {CanvasColor::purple, "purple", {0.63, 0.49, 0.93}},
    {CanvasColor::blue, "blue", {0.33, 0.58, 0.98}},
    {CanvasColor::teal, "teal", {0.25, 0.75, 0.76}},
    {CanvasColor::green, "green", {0.40, 0.78, 0.45}},
    {CanvasColor::gray, "gray", {0.62, 0.63, 0.66}},
}};

// Gray is left out of the rotation. The length must stay 8 to match the three-bit mask in
// canvasColorCycling.
constexpr std::array<CanvasColor, 8> kCycle{CanvasColor::blue,   CanvasColor::green, CanvasColor::orange,
                                            CanvasColor::purple, CanvasColor::teal,  CanvasColor::pink,
                                            CanvasColor::yellow, CanvasColor::red};

// A value outside the enum falls back to the last entry, so gray has to stay at the end.
const ColorEntry& entry(CanvasColor color) {
    for (const ColorEntry& e : kEntries)
        if (e.color == color) return e;
    return kEntries.back();
}

}  // namespace

std::string_view canvasColorText(CanvasColor color) { return entry(color).text; }

// The match is exact, case included: "Blue" gives none.
std::optional<CanvasColor> parseCanvasColor(std::string_view text) {
    for (const ColorEntry& e : kEntries)
        if (e.text == text) return e.color;
    return std::nullopt;
}

RGBColor canvasColorRGB(CanvasColor color) { return entry(color).rgb; }

CanvasColor canvasColorCycling(std::int64_t i) {
    // Two's complement low bits: -1 & 7 == 7.
    return kCycle[static_cast<std::size_t>(i & 7)];
}

}  // namespace tesselwick
