/*
 * Tests a file against category, age and tag, all of which must hold, while a setting left at its
 * default lets everything through. The age test needs a cutoff date, which callers with many files
 * compute once and hand to passes; matches does both steps for a single file. One table links each
 * time span to its raw text and display name, and the lookups in both directions read it.
 */
#include "Search/SearchFilter.h"

#include <algorithm>

#include "Foundation/TextOrder.h"

namespace tesselwick {

namespace {

constexpr double kSecondsPerDay = 86400;

struct SpanNames {
    SearchFilter::ModifiedWithin span;
    std::string_view text;
    std::string_view displayName;
};

constexpr std::array<SpanNames, 5> kSpanNames{{
    {SearchFilter::ModifiedWithin::any, "any", "Any Time"},
    {SearchFilter::ModifiedWithin::day, "day", "Today"},
    {SearchFilter::ModifiedWithin::week, "week", "Past Week"},
    {SearchFilter::ModifiedWithin::month, "month", "Past Month"},
    {SearchFilter::ModifiedWithin::year, "year", "Past Year"},
}};

// The search result is dereferenced without a check for the end, so a new span needs a row in the
// table.
const SpanNames& namesOf(SearchFilter::ModifiedWithin span) {
    return *std::find_if(kSpanNames.begin(), kSpanNames.end(), [&](const SpanNames& n) { return n.span == span; });
}

bool carriesTag(const FileInfo& info, const std::string& tag) {
    return std::any_of(info.tags.begin(), info.tags.end(), [&](const std::string& own) {
        return plainTextCompare(own, tag) == std::strong_ordering::equal;
    });
}

}  // namespace

// Must cover the same fields that passes tests, or a filter that drops files would report itself
// inactive.
bool SearchFilter::isActive() const {
    return modifiedWithin != ModifiedWithin::any || !categories.empty() || tag.has_value();
}

std::optional<Date> SearchFilter::cutoff(Date now, const Calendar& calendar) const {
    const double seconds = now.secondsSinceReferenceDate;
    switch (modifiedWithin) {
        case ModifiedWithin::any: return std::nullopt;
        case ModifiedWithin::day: return calendar.startOfDay(now);
        // These spans roll back from `now` in fixed days, unlike `day`, which starts at the
        // calendar's day: at second 1,000,000 a week gives 1,000,000 - 604,800 = 395,200.
        case ModifiedWithin::week: return Date{seconds - 7 * kSecondsPerDay};
        case ModifiedWithin::month: return Date{seconds - 30 * kSecondsPerDay};
        case ModifiedWithin::year: return Date{seconds - 365 * kSecondsPerDay};
    }
    return std::nullopt;
}

bool SearchFilter::matches(const FileInfo& info, Date now, const Calendar& calendar) const {
    return passes(info, cutoff(now, calendar));
}

// The bound is inclusive: a file modified exactly at `earliest` passes.
bool SearchFilter::passes(const FileInfo& info, std::optional<Date> earliest) const {
    if (!categories.empty() && !categories.contains(info.category)) return false;
    // A file without a modification date counts as modified in the distant past.
    if (earliest && (!info.modified || *info.modified < *earliest)) return false;
    return !tag || carriesTag(info, *tag);
}

std::string_view text(SearchFilter::ModifiedWithin span) { return namesOf(span).text; }

std::string_view displayName(SearchFilter::ModifiedWithin span) { return namesOf(span).displayName; }

// Matches the raw text exactly, case included: "week" parses, while "Week" and the display name
// "Past Week" give nullopt.
std::optional<SearchFilter::ModifiedWithin> parseModifiedWithin(std::string_view text) {
    for (const SpanNames& names : kSpanNames) {
        if (names.text == text) return names.span;
    }
    return std::nullopt;
}

}  // namespace tesselwick
