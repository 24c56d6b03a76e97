/*
 * Tests SearchFilter: which files pass the time span, category and tag conditions, when a filter
 * counts as active, and how spans convert to and from text. The matching tests run tables of rows
 * against a fixed current time and a Berlin calendar, so results don't depend on the machine's
 * clock or time zone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Search/SearchFilter.h"
#include "SearchFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;
using Span = SearchFilter::ModifiedWithin;

namespace {

const Calendar kFilterBerlin("Europe/Berlin", "en_US");
// 2026-03-10 15:30:00 in Berlin (UTC+1).
const Date kFilterNow = Date::fromUnixTime(1773153000);
// Midnight in Berlin on the same day, 15.5 hours or 55800 seconds before kFilterNow.
const Date kStartOfDay = Date::fromUnixTime(1773097200);

FileInfo modifiedAt(std::optional<Date> modified) {
    FileInfo info = fileNamed("a.txt").info;
    info.modified = modified;
    return info;
}

Date secondsBefore(double seconds) { return Date{kFilterNow.secondsSinceReferenceDate - seconds}; }

}  // namespace

TEST(SearchFilterTest, SpansKeepFilesModifiedAtTheirCutoff) {
    struct Row {
        Span span;
        std::optional<Date> modified;
        bool passes;
    };
    // "day" starts at local midnight, so a file 55801 seconds old fails although it is less than
    // 24 hours old. The others reach back a fixed length: 7 days are 604800 seconds, 30 days
    // 2592000 and 365 days 31536000. A file exactly at the cutoff passes and one a second older
    // fails. Without a modification date a file passes only "any".
    const std::vector<Row> rows{
        {Span::any, std::nullopt, true},
        {Span::any, secondsBefore(1e9), true},
        {Span::day, kStartOfDay, true},
        {Span::day, Date{kStartOfDay.secondsSinceReferenceDate - 1}, false},
        {Span::day, std::nullopt, false},
        {Span::week, secondsBefore(604800), true},
        {Span::week, secondsBefore(604801), false},
        {Span::week, std::nullopt, false},
        {Span::month, secondsBefore(2592000), true},
        {Span::month, secondsBefore(2592001), false},
        {Span::year, secondsBefore(31536000), true},
        {Span::year, secondsBefore(31536001), false},
        {Span::year, std::nullopt, false},
    };
    for (const Row& row : rows) {
        SearchFilter filter;
        filter.modifiedWithin = row.span;
        EXPECT_EQ(filter.matches(modifiedAt(row.modified), kFilterNow, kFilterBerlin), row.passes)
            << text(row.span) << " " << (row.modified ? row.modified->secondsSinceReferenceDate : -1);
    }
}

TEST(SearchFilterTest, CategoriesAndTags) {
    FileInfo info = fileNamed("a.pdf", 1, {"red", "Caf\xC3\xA9"}).info;
    info.category = FileCategory::pdf;
    struct Row {
        // An empty set puts no limit on the category; otherwise the file's category has to be in
        // it. Category and tag must both pass.
        std::set<FileCategory> categories;
        // No value means no tag condition, while an empty string is a condition that this file's
        // tags don't meet.
        std::optional<std::string> tag;
        bool passes;
    };
    const std::vector<Row> rows{
        {{}, std::nullopt, true},
        {{FileCategory::pdf, FileCategory::image}, std::nullopt, true},
        {{FileCategory::image}, std::nullopt, false},
        {{}, "red", true},
        {{}, "Red", false},  // tags are case-sensitive
        {{}, "", false},
        {{}, "Cafe\xCC\x81", true},  // canonically equivalent
        {{FileCategory::image}, "red", false},
    };
    for (const Row& row : rows) {
        const SearchFilter filter{row.categories, Span::any, row.tag};
        EXPECT_EQ(filter.matches(info, kFilterNow, kFilterBerlin), row.passes) << row.tag.value_or("(none)");
    }
}

TEST(SearchFilterTest, IsActive) {
    EXPECT_FALSE(SearchFilter{}.isActive());
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_TRUE((SearchFilter{{}, Span::day, std::nullopt}.isActive()));
    EXPECT_TRUE((SearchFilter{{FileCategory::image}, Span::any, std::nullopt}.isActive()));
    EXPECT_TRUE((SearchFilter{{}, Span::any, std::string()}.isActive()));  // an empty tag is still a tag
    EXPECT_NE((SearchFilter{{}, Span::any, std::string()}), SearchFilter{});
}

TEST(SearchFilterTest, SpanTexts) {
    std::vector<std::string> texts;
    std::vector<std::string> names;
    for (Span span : kAllModifiedWithin) {
        texts.emplace_back(text(span));
        names.emplace_back(displayName(span));
        // Each span's text must parse back to the same span; the display name is for showing and
        // isn't parsed here.
        EXPECT_EQ(parseModifiedWithin(text(span)), span);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"any", "day", "week", "month", "year"}));
    EXPECT_EQ(names, (std::vector<std::string>{"Any Time", "Today", "Past Week", "Past Month", "Past Year"}));
    // Parsing is case-sensitive, and unknown text gives no value rather than falling back to
    // "any".
    EXPECT_EQ(parseModifiedWithin("Week"), std::nullopt);
    EXPECT_EQ(parseModifiedWithin(""), std::nullopt);
}
