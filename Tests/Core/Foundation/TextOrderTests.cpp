/*
 * Checks two orders of text. The localized one suits file names shown to people: digit runs count
 * as numbers and case only breaks ties. The plain one goes by scalar value after canonical
 * composition, and takes text that is not UTF-8 as bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Foundation/TextOrder.h"

using namespace tesselwick;

TEST(TextOrderTest, LocalizedStandardOrderOfFileNames) {
    std::vector<std::string> names{"img 10.jpg", "IMG 2.jpg", "b.txt", "A.txt", "IMG 1.jpg",
                                   "file100", "file20", "Zebra", "apple"};
    std::stable_sort(names.begin(), names.end(), localizedStandardLess);
    EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "apple", "b.txt", "file20", "file100",
                                               "IMG 1.jpg", "IMG 2.jpg", "img 10.jpg", "Zebra"}));
}

TEST(TextOrderTest, LocalizedStandardEqualOnlyForTheSameText) {
    EXPECT_EQ(localizedStandardCompare("Report.pdf", "Report.pdf"), std::weak_ordering::equivalent);
    // Case only breaks ties; it never outweighs a letter or number.
    EXPECT_NE(localizedStandardCompare("a", "A"), std::weak_ordering::equivalent);
    EXPECT_TRUE(localizedStandardCompare("a2", "A10") < 0);
    EXPECT_TRUE(localizedStandardCompare("A2", "a10") < 0);
}

TEST(TextOrderTest, PlainTextOrderIsCaseSensitiveByScalarValue) {
    std::vector<std::string> names{"a.txt", "B.txt", "_x", "Z", "é", "10", "2"};
    std::stable_sort(names.begin(), names.end(), plainTextLess);
    // Digits are ordinary characters here, so "10" comes before "2", unlike in the localized
    // order. The underscore (5F) falls between Z (5A) and a (61), and é (E9) follows the ASCII
    // letters.
    EXPECT_EQ(names, (std::vector<std::string>{"10", "2", "B.txt", "Z", "_x", "a.txt", "é"}));
}

TEST(TextOrderTest, PlainTextOrderComposesFirst) {
    const std::string composed = "caf\xC3\xA9";      // é as one scalar
    const std::string decomposed = "cafe\xCC\x81";   // e + combining acute
    EXPECT_EQ(plainTextCompare(composed, decomposed), std::strong_ordering::equal);
    EXPECT_EQ(canonicalComposition(decomposed), composed);
    // Without composition "cafe\u0301" would sort before "cafez".
    EXPECT_TRUE(plainTextCompare(decomposed, "cafez") > 0);
}

TEST(TextOrderTest, InvalidUTF8IsComparedAsBytes) {
    const std::string broken = "bad\xFF\xFE";
    EXPECT_EQ(canonicalComposition(broken), broken);
    EXPECT_TRUE(plainTextCompare("bad", broken) < 0);
    // The bad bytes must not be replaced by U+FFFD before comparing, or different broken names
    // could count as equal.
    EXPECT_NE(plainTextCompare(broken, "bad\xEF\xBF\xBD"), std::strong_ordering::equal);
}
