#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Files/FileCategory.h"
#include "Files/FileInfo.h"
#include "Foundation/Calendar.h"
#include "Foundation/Date.h"

namespace tesselwick {

// Which files a search keeps: file kinds, how recently modified, a tag.
struct SearchFilter {
    // The order of the cases is the order of allCases.
    enum class ModifiedWithin { any, day, week, month, year };

    std::set<FileCategory> categories;  // empty keeps every kind
    ModifiedWithin modifiedWithin = ModifiedWithin::any;
    std::optional<std::string> tag;  // an empty text still filters

    bool isActive() const;
    // Whether the file passes at `now`; "day" starts at the calendar's start of day.
    bool matches(const FileInfo& info, Date now, const Calendar& calendar = Calendar::current()) const;
    // The earliest modification that passes at `now`; none for `any`.
    std::optional<Date> cutoff(Date now, const Calendar& calendar) const;
    // `matches` with the cutoff worked out once for many files.
    bool passes(const FileInfo& info, std::optional<Date> cutoff) const;

    friend bool operator==(const SearchFilter&, const SearchFilter&) = default;
};

inline constexpr std::array<SearchFilter::ModifiedWithin, 5> kAllModifiedWithin{
    SearchFilter::ModifiedWithin::any, SearchFilter::ModifiedWithin::day, SearchFilter::ModifiedWithin::week,
    SearchFilter::ModifiedWithin::month, SearchFilter::ModifiedWithin::year,
};

// The raw value: the case name.
std::string_view text(SearchFilter::ModifiedWithin span);
std::optional<SearchFilter::ModifiedWithin> parseModifiedWithin(std::string_view text);
// "Any Time", "Today", "Past Week", "Past Month", "Past Year".
std::string_view displayName(SearchFilter::ModifiedWithin span);

}  // namespace tesselwick
