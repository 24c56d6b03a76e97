/*
 * Checks text handling that works on characters as a reader sees them, which may span several code
 * points, and not on bytes. Walking, counting, prefixes, matching, classification and splitting
 * are all tested with combining marks, joined emoji, CR LF and invalid UTF-8. Texts are written as
 * byte escapes so that the exact encoding under test is visible.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/Characters.h"

using namespace tesselwick;

namespace {

const std::string kDecomposedE = "e\xCC\x81";  // e + combining acute
// Man, woman and girl joined by two zero-width joiners: five code points in 18 bytes, shown as one
// character.
const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";

// Copies each piece into its own string, so a whole walk can be compared with a list.
std::vector<std::string> walk(const std::string& text) {
    std::vector<std::string> characters;
    forEachCharacter(text, [&](std::string_view character) { characters.emplace_back(character); });
    return characters;
}

}  // namespace

TEST(CharactersTest, WalksUserPerceivedCharacters) {
    EXPECT_EQ(walk("ab\r\nc"), (std::vector<std::string>{"a", "b", "\r\n", "c"}));
    EXPECT_EQ(walk("x" + kDecomposedE + kFamily), (std::vector<std::string>{"x", kDecomposedE, kFamily}));
    EXPECT_EQ(characterCount(kFamily + kDecomposedE), 2u);
    // Text beyond plain and accented Latin letters goes by the full grapheme rules.
    EXPECT_EQ(walk("\xD8\x80" "1b"), (std::vector<std::string>{"\xD8\x80" "1", "b"}));  // a prepended sign
    // The first letter is already an accented one, and a further combining mark still joins it.
    EXPECT_EQ(walk("\xC3\xA9\xCC\x81z"), (std::vector<std::string>{"\xC3\xA9\xCC\x81", "z"}));
    EXPECT_EQ(walk("\xC2\xA9\xE2\x80\x8D\xC2\xA9x"),
              (std::vector<std::string>{"\xC2\xA9\xE2\x80\x8D\xC2\xA9", "x"}));  // pictographs joined by ZWJ
    // Regional letters pair from the left: D and E form one flag and F is left over, so three code
    // points count as 2.
    EXPECT_EQ(characterCount("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB"), 2u);  // a flag and a lone letter
    // The length of a prefix is in characters: 3 of them here are 5 bytes, because the accented e
    // takes three. Asking for more than there are gives the whole text.
    const Characters characters("na" + kDecomposedE + "ve");
    EXPECT_EQ(characters.count(), 5u);
    EXPECT_EQ(characters.prefix(3), "na" + kDecomposedE);
    EXPECT_EQ(characters.prefix(99), characters.text());
}

TEST(CharactersTest, InvalidBytesReadAsReplacementCharacters) {
    // The stray FF and the cut-off sequence E2 82 each become one replacement character. The
    // literals are split so that "b" is not read as a hex digit.
    EXPECT_EQ(validUTF8("a\xFF" "b\xE2\x82"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_EQ(walk("a\xFF" "b"), (std::vector<std::string>{"a", "\xEF\xBF\xBD", "b"}));
    EXPECT_EQ(characterCount("\xC0\x80"), 2u);  // an overlong form is two bad bytes
}

TEST(CharactersTest, CharacterProperties) {
    struct Row {
        std::string character;
        bool letter, number, white, lower, upper;
    };
    // The flags are independent. A Roman numeral is a letter, a number and upper case at once; a
    // titlecase letter is neither lower nor upper. A base letter with a combining mark is classed
    // as one character.
    const std::vector<Row> rows{
        {"a", true, false, false, true, false},
        {"Z", true, false, false, false, true},
        {"7", false, true, false, false, false},
        {"_", false, false, false, false, false},
        {" ", false, false, true, false, false},
        {"\r\n", false, false, true, false, false},
        {"\xC2\xA0", false, false, true, false, false},               // no-break space
        {"\xC3\xA9", true, false, false, true, false},                // é
        {"\xC3\x89", true, false, false, false, true},                // É
        {"E\xCC\x81", true, false, false, false, true},               // E + acute: two scalars
        {"\xD9\xA3", false, true, false, false, false},               // Arabic-Indic three
        {"\xE2\x85\xAB", true, true, false, false, true},             // Roman numeral twelve
        {"\xE6\x97\xA5", true, false, false, false, false},           // a CJK ideograph has no case
        {"\xF0\x9F\x98\x80", false, false, false, false, false},      // emoji
        {"\xC7\x85", true, false, false, false, false},               // titlecase Dž
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isLetter(row.character), row.letter) << row.character;
        EXPECT_EQ(isNumber(row.character), row.number) << row.character;
        EXPECT_EQ(isWhiteSpace(row.character), row.white) << row.character;
        EXPECT_EQ(isLowercase(row.character), row.lower) << row.character;
        EXPECT_EQ(isUppercase(row.character), row.upper) << row.character;
    }
}

TEST(CharactersTest, MatchesCountOnlyOnCharacterBoundaries) {
    struct Row {
        std::string text, part;
        bool prefix, contains;
    };
    // A byte match counts only if it starts and ends between characters. "cafe" fits the bytes of
    // the decomposed word but would cut the accent off its e, so the search has to go on to a
    // later occurrence. An empty part matches.
    const std::vector<Row> rows{
        {"report.pdf", "rep", true, true},
        {"report.pdf", "pdf", false, true},
        {"report.pdf", "", true, true},
        {"caf" + kDecomposedE, "cafe", false, false},         // the base letter alone is not a match
        {"caf" + kDecomposedE + " cafe", "cafe", false, true}, // the second occurrence counts
        {"caf" + kDecomposedE, "caf", true, true},
        {kDecomposedE + "x", kDecomposedE, true, true},
        {"a\r\nb", "a\r", false, false},  // CR LF is one character
        {"a\r\nb", "\nb", false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(hasCharacterPrefix(row.text, row.part), row.prefix) << row.text << " / " << row.part;
        EXPECT_EQ(containsCharacters(row.text, row.part), row.contains) << row.text << " / " << row.part;
    }
    EXPECT_TRUE(endsWithCharacter("files", "s"));
    EXPECT_FALSE(endsWithCharacter("file", "s"));
    // The last character is an accented s, which is a different character from s.
    EXPECT_FALSE(endsWithCharacter("s\xCC\x81", "s"));
}

TEST(CharactersTest, SplitsAtWhiteSpace) {
    // Runs of white space, including the em space E2 80 83, separate once, and the space at either
    // end yields no empty word.
    EXPECT_EQ(splitAtWhiteSpace("  tax\tinvoice\n\xE2\x80\x83" "2024 "),
              (std::vector<std::string>{"tax", "invoice", "2024"}));
    EXPECT_TRUE(splitAtWhiteSpace(" \t\n").empty());
}
