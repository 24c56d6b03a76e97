#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Search/EntryTexts.h"

using namespace tesselwick;

namespace {

// Entry 2 has no texts; entry 3 holds "report" twice; the board ends on a hit.
EntryTexts sampleTexts() {
    const std::vector<std::vector<std::string>> entries{
        {"/docs/report.pdf", "report.pdf"}, {"notes"}, {}, {"reportreport", "tag"}, {"x", "final report"}};
    EntryTexts texts;
    texts.reserve(entries.size());
    for (const std::vector<std::string>& entry : entries) {
        texts.startEntry();
        for (const std::string& text : entry) texts.add(text);
    }
    return texts;
}

TEST(EntryTextsTest, HoldingListsEachEntryOnceInOrder) {
    struct Case {
        std::string part;
        std::vector<std::size_t> expected;
    };
    const std::vector<Case> cases{
        {"report", {0, 3, 4}},       // several hits in an entry count once; the last byte is reached
        {"/docs", {0}},              // at the very start
        {"tag", {3}},                // in a later text of an entry
        {"notes", {1}},
        {"t", {0, 1, 3, 4}},
        {"", {0, 1, 2, 3, 4}},       // an empty part keeps every entry, even one without texts
        {"zzz", {}},
        {"report.pdfreport", {}},    // never across two texts of an entry
        {"notesreport", {}},         // nor across entries
    };
    const EntryTexts texts = sampleTexts();
    EXPECT_EQ(texts.entryCount(), 5u);
    for (const Case& row : cases) EXPECT_EQ(texts.holding(row.part), row.expected) << row.part;
}

TEST(EntryTextsTest, EmptyTextsHoldNothing) {
    const EntryTexts texts;
    EXPECT_TRUE(texts.holding("a").empty());
    EXPECT_TRUE(texts.holding("").empty());
}

}  // namespace
