/*
 * Checks that ScoringTexts gives back the texts that were added to it. A table of entries goes
 * into one store, then each is read by index and compared with its source, field by field. The
 * word and tag lists are first copied out through listed().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Search/ScoringTexts.h"

using namespace tesselwick;

namespace {

struct Added {
    std::string name;
    std::vector<std::string> nameWords;
    std::string path;
    std::string content;
    std::vector<std::string> tags;
};

std::vector<std::string> listed(const ScoringTexts::List& list) {
    std::vector<std::string> texts;
    // Returning false tells any() that nothing matched, so it goes on through the whole list.
    list.any([&](std::string_view text) {
        texts.emplace_back(text);
        return false;
    });
    return texts;
}

// Names that end their path and names that do not, words inside the name and
// words that are not, repeated words, empty texts: each reads back as added.
TEST(ScoringTextsTest, EveryEntryReadsBackItsOwnTexts) {
    const std::vector<Added> entries{
        {"report 2021.pdf", {"report", "2021", "pdf"}, "/docs/report 2021.pdf", "", {}},
        {"plan.txt", {"plan", "txt"}, "/docs/other.txt", "quarterly plan", {"work", "plans"}},
        {"", {}, "", "", {}},
        {"résumé", {"résumé", "resume", "résumé"}, "/cv/résumé", "", {"cv"}},
        {"ab", {"ab", "b"}, "/x/ab", "", {}},
        {"notes", {"notes"}, "notes", "the notes", {""}},
    };
    ScoringTexts store;
    store.reserve(entries.size());
    // All entries are added before the first is read, so a later add that disturbs an earlier
    // entry shows up.
    for (const Added& entry : entries) store.add(entry.name, entry.nameWords, entry.path, entry.content, entry.tags);

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ScoringTexts::Texts texts = store[i];
        EXPECT_EQ(texts.name, entries[i].name) << i;
        EXPECT_EQ(texts.path, entries[i].path) << i;
        EXPECT_EQ(texts.content, entries[i].content) << i;
        EXPECT_EQ(listed(texts.nameWords), entries[i].nameWords) << i;
        // A single empty tag must come back as one empty text, not as an empty list.
        EXPECT_EQ(listed(texts.tags), entries[i].tags) << i;
    }
}

}  // namespace
