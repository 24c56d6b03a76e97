/*
 * Checks how an index picks a canvas color and how colors map to texts and RGB components.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "Foundation/CanvasColor.h"

using namespace tesselwick;

TEST(CanvasColor, CycleUsesLowThreeBits) {
    // Only the low three bits count, so negative indexes need no special case: -1 ends in 111 and
    // gives color 7, red, and 13 is 8 + 5, so it gives color 5, pink.
    const std::pair<std::int64_t, CanvasColor> cases[] = {
        {0, CanvasColor::blue},  {1, CanvasColor::green},  {7, CanvasColor::red},
        {8, CanvasColor::blue},  {-1, CanvasColor::red},   {-8, CanvasColor::blue},
        {13, CanvasColor::pink}, {INT64_MIN, CanvasColor::blue},
    };
    for (auto [i, color] : cases) EXPECT_EQ(canvasColorCycling(i), color) << i;
    // Gray exists as a color but is never handed out by the cycle.
    for (std::int64_t i = 0; i < 16; ++i) EXPECT_NE(canvasColorCycling(i), CanvasColor::gray);
}

TEST(CanvasColor, TextsAndComponents) {
    for (CanvasColor color : kAllCanvasColors) EXPECT_EQ(parseCanvasColor(canvasColorText(color)), color);
    EXPECT_EQ(canvasColorText(CanvasColor::gray), "gray");
    EXPECT_EQ(canvasColorRGB(CanvasColor::purple), (RGBColor{0.63, 0.49, 0.93}));
    EXPECT_EQ(canvasColorRGB(CanvasColor::yellow), (RGBColor{1.00, 0.84, 0.30}));
    EXPECT_FALSE(parseCanvasColor("grey"));
}
