/*
 * Checks which characters are removed from the ends of a text, and that those inside it stay. One
 * function drops white space and line breaks, plus ASCII characters the caller names; the other
 * stops at line breaks. Text that is not UTF-8 is still trimmed, but only of ASCII characters.
 */
#include <gtest/gtest.h>

#include "Foundation/TextTrimming.h"

namespace tesselwick {
namespace {

TEST(TextTrimming, DropsUnicodeWhiteSpaceAndLineBreaksAtBothEndsOnly) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"  Trip to Oslo \n", "Trip to Oslo"},
        {"\u00A0\u3000Trip\u2028\u2029\u0085", "Trip"},
        {"\u200BTrip\u200B", "\u200BTrip\u200B"},  // zero-width space is not white space
        {"Trip\u00A0", "Trip"},
        {"\xFF Trip \t", "\xFF Trip"},  // not UTF-8: ASCII blanks only
        {" \xC3\xA9t\xC3\xA9 ", "\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(trimmingWhitespaceAndNewlines(c.text), c.expected) << c.text;
}

TEST(TextTrimming, AlsoDropsTheGivenASCIICharactersAtBothEnds) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Blanks and the given characters are trimmed as one set, in whatever order they come. In the
    // third case the closing quote goes first, then the space it hid, while the dot inside v2.0
    // stays.
    const Case cases[] = {
        {"  \"Quarterly Reports.\"  ", "Quarterly Reports"},
        {":'Notes.':\u00A0", "Notes"},
        {"\"v2.0 \"", "v2.0"},
        {"\".:'", ""},
        {"\xFF.\"", "\xFF"},  // not UTF-8: still trimmed byte by byte
        {"\u201CSmart\u201D", "\u201CSmart\u201D"},  // typographic quotes are kept
    };
    for (const Case& c : cases) EXPECT_EQ(trimmingWhitespaceAndNewlines(c.text, "\"'.:"), c.expected) << c.text;
}

TEST(TextTrimming, SpacesAndTabsAreSpaceSeparatorsAndTabsButNeverLineBreaks) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // In the fourth case the outer spaces go, and trimming then stops at U+2028 and U+0085.
    const Case cases[] = {
        {" \t ", ""},
        {"\u00A0\u2003\u3000plan\u202F\t", "plan"},
        {"\nplan\n", "\nplan\n"},
        {" \u2028plan\u0085 ", "\u2028plan\u0085"},
        {"\u200Bplan", "\u200Bplan"},  // zero-width space is no separator
        {"\xFF plan \t", "\xFF plan"},  // not UTF-8: ASCII blanks only
    };
    for (const Case& c : cases) EXPECT_EQ(trimmingSpacesAndTabs(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace tesselwick
