/*
 * Pins the stored text, display name and menu order of each layout strategy, and checks that
 * parsing, from plain text or JSON, accepts the stored text alone.
 */
#include <gtest/gtest.h>

#include "Layout/LayoutStrategy.h"

namespace tesselwick {
namespace {

TEST(LayoutStrategy, TextsAndDisplayNamesInMenuOrder) {
    const struct {
        const char* text;
        const char* displayName;
    } expected[] = {{"type", "Type"},
                    {"dateModified", "Date Modified"},
                    {"folder", "Folder"},
                    {"project", "Project"},
                    {"similarity", "AI Similarity"}};
    // Stops the test on a length mismatch, since the loop uses one index for both lists and would
    // read past the end of expected.
    ASSERT_EQ(kAllLayoutStrategies.size(), std::size(expected));
    for (std::size_t i = 0; i < kAllLayoutStrategies.size(); ++i) {
        EXPECT_EQ(text(kAllLayoutStrategies[i]), expected[i].text);
        EXPECT_EQ(displayName(kAllLayoutStrategies[i]), expected[i].displayName);
        EXPECT_EQ(parseLayoutStrategy(expected[i].text), kAllLayoutStrategies[i]);
    }
}

TEST(LayoutStrategy, ParsingIsExact) {
    EXPECT_EQ(parseLayoutStrategy("dateModified"), LayoutStrategy::dateModified);
    // Other letter case, a display name, an empty text and stray spaces are all refused; nothing
    // is trimmed or folded.
    for (const char* other : {"Type", "datemodified", "Date Modified", "", " type", "similarity "}) {
        EXPECT_EQ(parseLayoutStrategy(other), std::nullopt) << other;
    }
}

TEST(LayoutStrategy, JSONIsTheStoredText) {
    EXPECT_EQ(json(LayoutStrategy::project).encoded(), "\"project\"");
    EXPECT_EQ(layoutStrategyFromJSON(JSONValue::decode("\"folder\"")), LayoutStrategy::folder);
    EXPECT_EQ(layoutStrategyFromJSON(JSONValue::decode("\"Folder\"")), std::nullopt);
    // A JSON value that is not a string gives nullopt rather than an exception.
    EXPECT_EQ(layoutStrategyFromJSON(JSONValue::decode("3")), std::nullopt);
}

}  // namespace
}  // namespace tesselwick
