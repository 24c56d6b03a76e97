/*
 * Feeds text through the word splitter and compares the exact list of words, order and repeats
 * included. Table rows vary the text, the stopword filter and the minimum length. File names go
 * through a second function, which also takes off the extension, and a last test pins the stopword
 * set that both rely on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Map/Tokenizer.h"

using namespace tesselwick;
using Words = std::vector<std::string>;

namespace {

// One call and its result: the first three fields are the arguments, in order.
struct WordsCase {
    std::string text;
    bool dropStopwords;
    // Counted in characters, not bytes, with words of exactly this length kept.
    std::size_t minLength;
    Words expected;
};

class TokenizerWordsTest : public ::testing::TestWithParam<WordsCase> {};

TEST_P(TokenizerWordsTest, SplitsIntoLowercaseWords) {
    const WordsCase& row = GetParam();
    EXPECT_EQ(Tokenizer::words(row.text, row.dropStopwords, row.minLength), row.expected) << row.text;
}

// In "myReport-final copy.pdf" the case change and the separators give my, report, final, copy and
// pdf; the stopword filter then removes final and copy. In "iPhone" the split leaves a lone i,
// which the minimum of 2 drops. When adding rows, end a string literal after a hex escape if the
// next character is a hex digit, as in "\xA9" "2024"; otherwise the escape would swallow it.
INSTANTIATE_TEST_SUITE_P(
    Examples, TokenizerWordsTest,
    ::testing::Values(
        WordsCase{"IMG_2034.JPG", true, 2, {"jpg"}},
        WordsCase{"myReport-final copy.pdf", true, 2, {"my", "report", "pdf"}},
        WordsCase{"Q3Budget", true, 2, {"budget"}},
        WordsCase{"IMG_2034.JPG", false, 1, {"img", "jpg"}},
        // Only separators, or nothing at all.
        WordsCase{"", false, 0, {}},
        WordsCase{" _-.,!? ", false, 0, {}},
        // Case changes split only from lower to upper.
        WordsCase{"fooBar", false, 1, {"foo", "bar"}},
        WordsCase{"FOOBar", false, 1, {"foobar"}},
        WordsCase{"PDFFile", false, 1, {"pdffile"}},
        WordsCase{"iPhone", false, 2, {"phone"}},
        // Letter–digit changes split; all-digit words never survive.
        WordsCase{"abc123def", false, 1, {"abc", "def"}},
        WordsCase{"x86", false, 2, {}},
        WordsCase{"2024report", false, 1, {"report"}},
        WordsCase{"123 456", false, 0, {}},
        // Stopwords are matched after lowercasing.
        WordsCase{"The THE the", true, 1, {}},
        WordsCase{"The THE", false, 1, {"the", "the"}},
        WordsCase{"copy of copy", false, 2, {"copy", "of", "copy"}},
        // Letters and digits of any script.
        WordsCase{"r\xC3\xA9sum\xC3\xA9" "2024", false, 2, {"r\xC3\xA9sum\xC3\xA9"}},
        WordsCase{"\xC3\x9Cn\xC3\xAF" "code", false, 2, {"\xC3\xBCn\xC3\xAF" "code"}},
        WordsCase{"\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82 \xE6\x97\xA5\xE6\x9C\xAC", false, 1,
                  {"\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82", "\xE6\x97\xA5\xE6\x9C\xAC"}},
        WordsCase{"abc\xD9\xA3\xD9\xA4" "def", false, 1, {"abc", "def"}},  // Arabic-Indic digits
        // A combining accent stays inside its word and counts as one character with its base.
        WordsCase{"cafe\xCC\x81 bar", false, 1, {"cafe\xCC\x81", "bar"}},
        WordsCase{"ae\xCC\x81", false, 3, {}},
        // An emoji and an invalid byte separate words.
        WordsCase{"sun\xF0\x9F\x98\x80moon", false, 1, {"sun", "moon"}},
        WordsCase{"sun\xFFmoon", false, 1, {"sun", "moon"}},
        WordsCase{"sun\xE2\x82moon", false, 1, {"sun", "moon"}}));

// Has no options, because the function under test takes just the name.
struct NameCase {
    std::string name;
    Words expected;
};

class TokenizerNameWordsTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(TokenizerNameWordsTest, DropsTheExtensionAndStopwords) {
    EXPECT_EQ(Tokenizer::nameWords(GetParam().name), GetParam().expected) << GetParam().name;
}

// Only the last extension goes: "archive.tar.gz" keeps tar. A name made of stopwords and numbers
// alone gives an empty list, so callers must expect one.
INSTANTIATE_TEST_SUITE_P(Examples, TokenizerNameWordsTest,
                         ::testing::Values(NameCase{"Screenshot 2024-05-01 at 10.22.13.png", {}},
                                           NameCase{"archive.tar.gz", {"archive", "tar"}},
                                           NameCase{"Project Notes", {"project", "notes"}},
                                           NameCase{"myReport-final copy.pdf", {"my", "report"}}));

}  // namespace

TEST(TokenizerTest, StopwordsAreTheFortyEightFixedWords) {
    const auto& stopwords = Tokenizer::stopwords();
    // The count makes any added or removed word fail here, even one that is not in the sample
    // below.
    EXPECT_EQ(stopwords.size(), 48u);
    for (const char* word : {"a", "copy", "screenshot", "untitled", "v", "dsc", "pxl", "am", "pm"}) {
        EXPECT_TRUE(stopwords.contains(word)) << word;
    }
    // The set is matched exactly and in lower case, so a word must be lowercased before it is
    // looked up.
    EXPECT_FALSE(stopwords.contains("The"));
}
