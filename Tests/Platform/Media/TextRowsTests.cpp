#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/ContentIndex.h"
#include "Platform/TextRows.h"

using namespace tesselwick;

namespace {

struct Row {
    std::int64_t id;
    std::size_t start;
    std::size_t end;
};

std::vector<Row> rowsOf(std::int64_t id, const std::string& text) {
    std::vector<Row> rows;
    TextRows::forEach(id, text, [&](std::int64_t row, std::string_view part) {
        const auto start = static_cast<std::size_t>(part.data() - text.data());
        rows.push_back({row, start, start + part.size()});
    });
    return rows;
}

bool startsCharacter(const std::string& text, std::size_t offset) {
    return offset == text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

std::string repeated(const std::string& unit, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += unit;
    return text;
}

}  // namespace

// Any stretch of a needle's window lies whole in one row, wherever it starts
// and whatever characters straddle the rows' edges; rows never cut a
// character, and their ids give the text's id back in order.
TEST(TextRowsTest, EveryWindowOfATextLiesWholeInOneRow) {
    const std::size_t row = TextRows::kRowBytes;
    const std::string texts[] = {
        "short",
        std::string(row, 'a'),
        std::string(row + 1, 'a'),
        repeated("ab\u00e9", 3 * row + 700),             // two-byte characters across every edge
        repeated("x\U0001F600yz", 2 * row + TextRows::kWindowBytes),  // four-byte ones
        repeated("w", ContentIndex::kMaxTextBytes),
    };
    for (const std::string& text : texts) {
        const std::vector<Row> rows = rowsOf(7, text);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front().start, 0u);
        EXPECT_EQ(rows.back().end, text.size());
        EXPECT_LE(rows.size(), TextRows::kMaxRows);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            EXPECT_EQ(TextRows::idOf(rows[k].id), 7);
            EXPECT_TRUE(startsCharacter(text, rows[k].start) && startsCharacter(text, rows[k].end)) << k;
            if (k > 0) {
                EXPECT_GT(rows[k].id, rows[k - 1].id);
            }
        }
        // The row a window starting at `a` falls to is the last one starting at or before it.
        std::size_t k = 0;
        for (std::size_t a = 0; a < text.size(); ++a) {
            while (k + 1 < rows.size() && rows[k + 1].start <= a) ++k;
            const std::size_t windowEnd = std::min(a + TextRows::kWindowBytes, text.size());
            ASSERT_GE(rows[k].end, windowEnd) << "a window from " << a << " of " << text.size() << " bytes";
        }
    }
    EXPECT_TRUE(rowsOf(7, "").empty());
    // A short text's one row is its id; no row of one text is another's.
    EXPECT_EQ(rowsOf(7, "short").front().id, 7);
    const std::vector<Row> longRows = rowsOf(7, texts[5]);
    const std::vector<Row> nextRows = rowsOf(8, texts[3]);
    for (const Row& row : longRows) {
        EXPECT_TRUE(std::none_of(nextRows.begin(), nextRows.end(), [&](const Row& other) { return other.id == row.id; }));
    }
    for (const Row& row : nextRows) EXPECT_EQ(TextRows::idOf(row.id), 8);
}

TEST(TextRowsTest, ANeedlesWindowEndsBetweenCharacters) {
    const std::string needle = repeated("\u00e9", 3 * TextRows::kWindowBytes);
    EXPECT_EQ(TextRows::windowEnd("short"), 5u);
    EXPECT_EQ(TextRows::windowEnd(needle), TextRows::kWindowBytes);
    EXPECT_EQ(TextRows::windowEnd("a" + needle), TextRows::kWindowBytes - 1);
}
