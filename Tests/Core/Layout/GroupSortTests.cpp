/*
 * Checks the orders in which a group's cards can be sorted, and the text forms of those orders.
 * Tests describe cards briefly, entries turns them into sort entries with fresh ids, and
 * sortedPositions runs order and translates the returned ids back, so expectations read as lists
 * of input indexes. Names break ties in the date, kind and size orders, and cards without file
 * info go to the end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Layout/GroupSort.h"

using namespace tesselwick;
using ::testing::ElementsAreArray;

namespace {

struct Card {
    // Converts implicitly from a name, so tests can write {"b.txt"}. A {} passed as category is
    // value-initialised and does not select this default argument.
    Card(std::string name, FileCategory category = FileCategory::other, std::int64_t size = 0,
         std::optional<double> modified = std::nullopt)
        : name(std::move(name)), category(category), size(size), modified(modified) {}

    std::string name;
    FileCategory category;
    std::int64_t size;
    std::optional<double> modified;
};

// Entries for the cards, ids in input order; a card named "-" has no info.
std::vector<GroupSortEntry> entries(const std::vector<Card>& cards, std::vector<UUID>& ids) {
    std::vector<GroupSortEntry> result;
    for (const auto& card : cards) {
        // ids is appended to, so it must come in empty for its indexes to match the card
        // positions.
        ids.push_back(UUID::random());
        if (card.name == "-") {
            result.push_back({ids.back(), std::nullopt});
            continue;
        }
        FileInfo info;
        info.name = card.name;
        info.path = "/folder/" + card.name;
        info.category = card.category;
        info.size = card.size;
        // An undated card keeps an empty modified, which is not the same as a date of 0.
        if (card.modified) info.modified = Date{*card.modified};
        result.push_back({ids.back(), info});
    }
    return result;
}

// Sorts the cards and answers with their input positions, in output order.
std::vector<int> sortedPositions(GroupSort sort, const std::vector<Card>& cards) {
    std::vector<UUID> ids;
    auto sorted = order(sort, entries(cards, ids));
    std::vector<int> positions;
    for (const auto& id : sorted) {
        // Ids are unique, so two cards of the same name still map to different positions; the
        // stability check depends on that.
        positions.push_back(static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin()));
    }
    return positions;
}

}  // namespace

TEST(GroupSortTest, TextsTitlesAndParsing) {
    // Both arrays follow the order of kAllGroupSorts, whose size bounds the loop, so a new sort
    // order needs an entry in each.
    const char* texts[] = {"name", "dateModified", "kind", "size"};
    const char* titles[] = {"Name", "Date Modified", "Kind", "Size"};
    for (std::size_t i = 0; i < kAllGroupSorts.size(); ++i) {
        EXPECT_EQ(text(kAllGroupSorts[i]), texts[i]);
        EXPECT_EQ(title(kAllGroupSorts[i]), titles[i]);
        EXPECT_EQ(parseGroupSort(texts[i]), kAllGroupSorts[i]);
    }
    // Parsing is exact: the title's capital letter is enough to be refused.
    EXPECT_EQ(parseGroupSort("Name"), std::nullopt);
    EXPECT_EQ(parseGroupSort("date"), std::nullopt);
}

TEST(GroupSortTest, EntriesWithoutInfoComeLastInInputOrderUnderEveryCase) {
    // The two known cards tie on date, kind, extension and size, so their names decide under every
    // order.
    const std::vector<Card> cards{{"-"}, {"b.txt"}, {"-"}, {"a.txt"}};
    for (auto sort : kAllGroupSorts) {
        EXPECT_THAT(sortedPositions(sort, cards), ElementsAreArray({3, 1, 0, 2})) << text(sort);
        EXPECT_THAT(sortedPositions(sort, {{"-"}, {"-"}}), ElementsAreArray({0, 1}));
        EXPECT_TRUE(sortedPositions(sort, {}).empty());
    }
}

TEST(GroupSortTest, NameIsLocalizedStandardAndStable) {
    // Case is ignored and digit runs compare as numbers, so 2 comes before 10. The two b.txt cards
    // keep their input order, 2 before 4.
    const std::vector<Card> cards{{"IMG 10.jpg"}, {"img 2.jpg"}, {"b.txt"}, {"A.txt"}, {"b.txt"}};
    EXPECT_THAT(sortedPositions(GroupSort::name, cards), ElementsAreArray({3, 2, 4, 1, 0}));
}

TEST(GroupSortTest, DateModifiedNewestFirstThenByName) {
    // A date as far back as −1e12 still ranks ahead of no date at all.
    const std::vector<Card> cards{
        {"undated b", {}, 0, std::nullopt},
        {"old", {}, 0, 100.0},
        {"undated a", {}, 0, std::nullopt},
        {"new z", {}, 0, 500.0},
        {"new a", {}, 0, 500.0},
        {"ancient", {}, 0, -1e12},
    };
    EXPECT_THAT(sortedPositions(GroupSort::dateModified, cards), ElementsAreArray({4, 3, 1, 5, 2, 0}));
}

TEST(GroupSortTest, KindByDisplayNameThenExtensionThenName) {
    // The case of an extension is ignored too: x.JPG lands between b.jpg and y.jpg.
    const std::vector<Card> cards{
        {"deck.key", FileCategory::presentation},
        {"paper.pdf", FileCategory::pdf},
        {"a.PNG", FileCategory::image},
        {"b.jpg", FileCategory::image},
        {"y.jpg", FileCategory::image},
        {"x.JPG", FileCategory::image},
        {"Tool.app", FileCategory::application},
        {"clip.mov", FileCategory::video},
    };
    // Apps, Images (jpg: x before y, then png), PDFs, Presentations, Videos.
    EXPECT_THAT(sortedPositions(GroupSort::kind, cards), ElementsAreArray({6, 3, 5, 4, 2, 1, 0, 7}));
}

TEST(GroupSortTest, SizeLargestFirstThenByName) {
    const std::vector<Card> cards{{"small", {}, 10}, {"b big", {}, 900}, {"a big", {}, 900}, {"mid", {}, 50}};
    EXPECT_THAT(sortedPositions(GroupSort::size, cards), ElementsAreArray({2, 1, 3, 0}));
}
