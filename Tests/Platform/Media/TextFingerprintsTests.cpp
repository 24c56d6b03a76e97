/*
 * Checks that a lookup built from part of a text asks for nothing the whole text isn't indexed
 * under, and that the number of fingerprints stays in proportion to the text. Helpers split the
 * space-separated index list and the quoted lookup expression into sets, so the first test reduces
 * to asking whether one set holds the other. The second test counts fingerprints against the
 * window size.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Map/SeededGenerator.h"
#include "Platform/TextFingerprints.h"

using namespace tesselwick;

namespace {

using Tokens = std::set<std::string>;

Tokens indexedTokens(std::string_view text) {
    Tokens tokens;
    const std::string list = TextFingerprints::indexable(text);
    for (std::size_t start = 0; start < list.size();) {
        // The last token has no space after it, so npos is clamped to the list's size; unclamped,
        // end + 1 would wrap to 0 and the loop would start over. For "ab cd" the ends are 2 and 5,
        // and start 6 stops it.
        const std::size_t end = std::min(list.find(' ', start), list.size());
        tokens.insert(list.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

// The tokens a needle's lookup ANDs, each quoted.
Tokens askedTokens(const std::string& expression) {
    Tokens tokens;
    for (std::size_t open = expression.find('"'); open != std::string::npos;) {
        const std::size_t close = expression.find('"', open + 1);
        tokens.insert(expression.substr(open + 1, close - open - 1));
        open = expression.find('"', close + 1);
    }
    return tokens;
}

std::string randomBytes(SeededGenerator& random, std::size_t bytes, unsigned alphabet) {
    std::string text;
    for (std::size_t i = 0; i < bytes; ++i) text += static_cast<char>(random.next(alphabet));
    return text;
}

// Appends whole units, so the result can run past the asked size by up to a unit less one byte.
std::string repeated(const std::string& unit, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += unit;
    return text;
}

}  // namespace

// Every fingerprint a part of a text asks for, the whole text was indexed
// under, wherever the part starts and however long it is, on random bytes
// (NUL among them), words, runs of one byte and repeats of a few.
TEST(TextFingerprintsTest, APartOfATextAsksOnlyForTheWholesFingerprints) {
    SeededGenerator random(5);
    std::string words;
    while (words.size() < 40'000) words += randomBytes(random, 3 + random.next(6), 8) + ' ';
    // The words were drawn as bytes below 8, which can't be mistaken for the space (32) between
    // them; here they become the letters a to h.
    for (char& c : words) c = c == ' ' ? ' ' : static_cast<char>('a' + c);
    const std::string texts[] = {
        randomBytes(random, 30'000, 256),
        words,
        std::string(5'000, 'a'),
        repeated("ab\u00e9c", 6'000),
        repeated("a", 3'000) + randomBytes(random, 3'000, 4) + repeated("a", 3'000),
    };
    const std::size_t shortest = TextFingerprints::kNeedleBytes;
    for (const std::string& text : texts) {
        const Tokens indexed = indexedTokens(text);
        ASSERT_FALSE(indexed.empty());
        for (const std::size_t length :
             {shortest, shortest + 1, std::size_t(200), std::size_t(5'000), std::size_t(20'000)}) {
            if (length > text.size()) continue;
            // The stride grows with the length to limit the work: 109 bytes for parts of 200,
            // 1,347 for parts of 20,000.
            for (std::size_t start = 0; start + length <= text.size(); start += 97 + length / 16) {
                const auto expression = TextFingerprints::matchExpression(std::string_view(text).substr(start, length));
                ASSERT_TRUE(expression) << start << " +" << length;
                const Tokens asked = askedTokens(*expression);
                // An empty set would pass the loop below without checking anything.
                ASSERT_FALSE(asked.empty());
                EXPECT_LE(asked.size(), TextFingerprints::kMaxNeedleFingerprints);
                for (const std::string& token : asked)
                    ASSERT_TRUE(indexed.contains(token)) << token << " of " << start << " +" << length;
            }
        }
    }
    EXPECT_FALSE(TextFingerprints::matchExpression(texts[0].substr(0, shortest - 1)));
    EXPECT_TRUE(TextFingerprints::indexable(texts[0].substr(0, shortest - 1)).empty());
}

// A text chooses about two fingerprints a window, whatever it holds: the
// index grows with the text by a bounded share.
TEST(TextFingerprintsTest, ATextChoosesAFewFingerprintsAWindow) {
    SeededGenerator random(9);
    const std::string texts[] = {randomBytes(random, 1 << 20, 256), randomBytes(random, 1 << 20, 3),
                                 std::string(1 << 20, 'z')};
    for (const std::string& text : texts) {
        const std::size_t chosen = TextFingerprints::of(text).size();
        EXPECT_LE(chosen, 3 * text.size() / TextFingerprints::kWindow);
    }
    // Only the random bytes get a lower bound; the repetitive texts may choose far fewer.
    EXPECT_GE(TextFingerprints::of(texts[0]).size(), texts[0].size() / TextFingerprints::kWindow);
}
