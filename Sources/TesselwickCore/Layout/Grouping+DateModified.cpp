/*
 * Groups files by how long ago they were modified, from today back through single months and whole
 * years to files without a date. byDateModified hands each file to a Bucketer, which compares its
 * date with limits computed once from `now` and creates buckets as they are needed. After the last
 * file, groups() sorts the buckets and their contents newest first and turns them into layout
 * groups.
 */
#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>

#include "Foundation/DateFormatter.h"
#include "Layout/Grouping.h"

namespace tesselwick::Grouping {

namespace {

// A card without a date sorts and buckets as the earliest representable date.
constexpr double kEarliest = -std::numeric_limits<double>::infinity();
constexpr double kLatest = std::numeric_limits<double>::infinity();

struct Boundaries {
    double today, yesterday, week, month, year;
};

// All limits count back from the start of today, through the calendar rather than in fixed
// seconds, since a day is not always 24 hours long. With `now` on 15 June at 14:00, they are the
// starts of 15 June, 14 June, 8 June, 16 May and 15 June of the year before.
Boundaries boundaries(Date now, const Calendar& calendar) {
    using Unit = Calendar::Unit;
    const Date today = calendar.startOfDay(now);
    return {today.secondsSinceReferenceDate,
            calendar.adding(Unit::day, -1, today).secondsSinceReferenceDate,
            calendar.adding(Unit::day, -7, today).secondsSinceReferenceDate,
            calendar.adding(Unit::day, -30, today).secondsSinceReferenceDate,
            calendar.adding(Unit::month, -12, today).secondsSinceReferenceDate};
}

struct Entry {
    UUID id;
    double date;
};

struct Bucket {
    std::string title;
    // Greater means newer; groups() puts the greatest first.
    double sortKey;
    bool isYear;  // a year can start where a month starts; the month is newer
    std::vector<Entry> entries;
};

// Call groups() once, after the last add(): it reorders `buckets_`, and the positions held in
// `index_` no longer match afterwards.
class Bucketer {
public:
    Bucketer(Date now, const Calendar& calendar)
        : calendar_(calendar), limits_(boundaries(now, calendar)), monthFormatter_(calendar, "MMMM yyyy") {}

    void add(const FileRef& file) {
        const double d = file.info.modified ? file.info.modified->secondsSinceReferenceDate : kEarliest;
        // The reference from bucket() is used at once, because a later new bucket can reallocate
        // the vector.
        bucket(d).entries.push_back({file.id, d});
    }

    std::vector<LayoutGroup> groups() {
        std::stable_sort(buckets_.begin(), buckets_.end(), [](const Bucket& a, const Bucket& b) {
            // On 20 January 2025, a file of 25 January 2024 goes to its month and one of 10
            // January 2024 to the year 2024. Both buckets start on 1 January 2024, and the month
            // comes first.
            if (a.sortKey != b.sortKey) return a.sortKey > b.sortKey;
            return !a.isYear && b.isYear;
        });
        std::vector<LayoutGroup> result;
        for (Bucket& bucket : buckets_) {
            std::stable_sort(bucket.entries.begin(), bucket.entries.end(),
                             [](const Entry& a, const Entry& b) { return a.date > b.date; });
            LayoutGroup group{bucket.title, {}, std::nullopt};
            for (const Entry& entry : bucket.entries) group.members.push_back(entry.id);
            result.push_back(std::move(group));
        }
        return result;
    }

private:
    // The tests run from newest to oldest, so each needs just a lower limit, and a date in the
    // future lands in Today. Yesterday and the two "Previous" buckets use their upper limit as
    // sort key, which keeps them ahead of the months, whose keys are month starts.
    Bucket& bucket(double d) {
        if (d >= limits_.today) return named("Today", kLatest);
        if (d >= limits_.yesterday) return named("Yesterday", limits_.today);
        if (d >= limits_.week) return named("Previous 7 Days", limits_.yesterday);
        if (d >= limits_.month) return named("Previous 30 Days", limits_.week);
        if (d >= limits_.year) return monthBucket(d);
        // Must come before the calendar calls below, as negative infinity belongs to no year.
        if (d == kEarliest) return named(std::string(kUnknownDateTitle), kEarliest);
        const Date date{d};
        return named(std::to_string(calendar_.year(date)), calendar_.startOfYear(date).secondsSinceReferenceDate,
                     true);
    }

    Bucket& monthBucket(double d) {
        const double start = calendar_.startOfMonth(Date{d}).secondsSinceReferenceDate;
        // Keyed by the month's start, so a month's title is formatted once however many files fall
        // in it.
        auto title = monthTitles_.find(start);
        if (title == monthTitles_.end()) {
            title = monthTitles_.emplace(start, monthFormatter_.string(Date{start})).first;
        }
        return named(title->second, start);
    }

    // The sort key is fixed by the bucket's first card.
    Bucket& named(const std::string& title, double sortKey, bool isYear = false) {
        // The size passed in is the position a new bucket is about to take. For a known title,
        // try_emplace changes nothing and yields the stored position.
        const auto [found, inserted] = index_.try_emplace(title, buckets_.size());
        if (inserted) buckets_.push_back({title, sortKey, isYear, {}});
        return buckets_[found->second];
    }

    // Held by reference, so the calendar must outlive the Bucketer.
    const Calendar& calendar_;
    Boundaries limits_;
    DateFormatter monthFormatter_;
    std::map<double, std::string> monthTitles_;
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<Bucket> buckets_;
};

}  // namespace

std::vector<LayoutGroup> byDateModified(std::span<const FileRef> files, Date now, const Calendar& calendar) {
    if (files.empty()) return {};
    Bucketer bucketer(now, calendar);
    for (const FileRef& file : files) bucketer.add(file);
    return bucketer.groups();
}

}  // namespace tesselwick::Grouping
