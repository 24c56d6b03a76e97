/*
 * Checks how files are put into titled buckets by modification date. Days are counted in the
 * calendar's own time zone. Recent files fall into Today, Yesterday and the 7 and 30 day spans,
 * older ones into months and then years, and files without a date come last. The group helper
 * flattens the result into titles and member ids, so tests can compare the order of the buckets
 * and the order within them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Layout/Grouping.h"

namespace tesselwick {
namespace {

using namespace std::chrono;

// A wall-clock time in a zone `offsetHours` ahead of UTC.
Date wallClock(int y, unsigned m, unsigned d, int h, int mi, int offsetHours = 0) {
    // sys_days is midnight UTC, so the offset is subtracted: midnight in Tokyo becomes hours{-9},
    // which is 15:00 UTC on the day before. A negative duration simply moves the time back.
    const sys_seconds time = sys_days{year{y} / month{m} / day{d}} + hours{h - offsetHours} + minutes{mi};
    return Date::fromUnixTime(static_cast<double>(time.time_since_epoch().count()));
}

FileRef modifiedAt(std::optional<Date> modified) {
    FileRef ref{UUID::random(), {}};
    ref.info.path = "/f/" + ref.id.text();
    ref.info.name = ref.id.text();
    ref.info.modified = modified;
    return ref;
}

struct Grouped {
    std::vector<std::string> titles;
    std::vector<std::vector<UUID>> members;
};

Grouped group(const std::vector<FileRef>& files, Date now, const Calendar& calendar) {
    Grouped result;
    for (const auto& g : Grouping::byDateModified(files, now, calendar)) {
        // Date groups carry no anchor, and GroupLayout::layout puts groups on shelves as soon as
        // one lacks an anchor.
        EXPECT_EQ(g.anchor, std::nullopt);
        result.titles.push_back(g.title);
        result.members.push_back(g.members);
    }
    return result;
}

TEST(GroupingByDate, BucketsRelativeToTodayInTheCalendarsZone) {
    // Tokyo has no daylight time: local = UTC + 9.
    const Calendar tokyo("Asia/Tokyo", "en_US");
    // The limits count back from this day: 6 December is 7 days back, 13 November 30 days and 13
    // December 2025 one year. Each is the last day still inside its span, and the day before it
    // falls into the next older bucket.
    const Date now = wallClock(2026, 12, 13, 15, 0, 9);
    // The input is shuffled, so neither the bucket order nor the order within a bucket can come
    // from it.
    std::vector<FileRef> files{
        modifiedAt(wallClock(2025, 12, 12, 12, 0, 9)),  // 0: 2025
        modifiedAt(std::nullopt),                       // 1: Unknown Date
        modifiedAt(wallClock(2026, 12, 5, 23, 59, 9)),  // 2: Previous 30 Days
        modifiedAt(wallClock(2026, 12, 13, 0, 0, 9)),   // 3: Today
        modifiedAt(wallClock(2026, 11, 12, 12, 0, 9)),  // 4: November 2026
        modifiedAt(wallClock(2026, 12, 12, 23, 59, 9)), // 5: Yesterday
        modifiedAt(wallClock(2026, 12, 6, 0, 0, 9)),    // 6: Previous 7 Days
        modifiedAt(wallClock(2026, 11, 13, 0, 0, 9)),   // 7: Previous 30 Days
        modifiedAt(wallClock(2025, 12, 13, 0, 0, 9)),   // 8: December 2025
        modifiedAt(wallClock(2027, 3, 1, 0, 0, 9)),     // 9: Today (future)
        modifiedAt(wallClock(2019, 1, 1, 0, 0, 9)),     // 10: 2019
    };
    const Grouped grouped = group(files, now, tokyo);
    EXPECT_EQ(grouped.titles,
              (std::vector<std::string>{"Today", "Yesterday", "Previous 7 Days", "Previous 30 Days",
                                        "November 2026", "December 2025", "2025", "2019", "Unknown Date"}));
    // File 9 lies in the future, so it counts as Today and, being newer, stands before file 3.
    const std::vector<std::vector<UUID>> expected{
        {files[9].id, files[3].id}, {files[5].id},  {files[6].id}, {files[2].id, files[7].id},
        {files[4].id},              {files[8].id},  {files[0].id}, {files[10].id},
        {files[1].id}};
    EXPECT_EQ(grouped.members, expected);
}

TEST(GroupingByDate, TheSameInstantFallsOnAnotherDayInAnotherZone) {
    // 06:00 UTC is 15:00 in Tokyo, and the file's 23:30 UTC is already 08:30 on the 13th there.
    // The two instants share a day in Tokyo but not in UTC.
    const Date now = wallClock(2026, 12, 13, 6, 0);
    const std::vector<FileRef> files{modifiedAt(wallClock(2026, 12, 12, 23, 30))};
    EXPECT_EQ(group(files, now, Calendar("Asia/Tokyo", "en_US")).titles, std::vector<std::string>{"Today"});
    EXPECT_EQ(group(files, now, Calendar("UTC", "en_US")).titles, std::vector<std::string>{"Yesterday"});
}

TEST(GroupingByDate, MonthTitlesUseTheLocale) {
    const Date now = wallClock(2026, 12, 13, 15, 0);
    // 2 March is more than 30 days but less than a year back, so the file gets a month title.
    const std::vector<FileRef> files{modifiedAt(wallClock(2026, 3, 2, 10, 0))};
    EXPECT_EQ(group(files, now, Calendar("UTC", "de_DE")).titles, std::vector<std::string>{"März 2026"});
    EXPECT_EQ(group(files, now, Calendar("UTC", "fr_FR")).titles, std::vector<std::string>{"mars 2026"});
}

TEST(GroupingByDate, NewestFirstWithinABucketAndEqualDatesKeepTheirOrder) {
    const Date now = wallClock(2026, 12, 13, 15, 0);
    const Date morning = wallClock(2026, 12, 13, 9, 0);
    // Files 0 and 2 share 09:00 and must stay in that order between 14:00 and 01:00, which an
    // unstable sort would not guarantee.
    const std::vector<FileRef> files{modifiedAt(morning), modifiedAt(wallClock(2026, 12, 13, 14, 0)),
                                     modifiedAt(morning), modifiedAt(wallClock(2026, 12, 13, 1, 0))};
    const Grouped grouped = group(files, now, Calendar("UTC", "en_US"));
    ASSERT_EQ(grouped.members.size(), 1u);
    EXPECT_EQ(grouped.members[0], (std::vector<UUID>{files[1].id, files[0].id, files[2].id, files[3].id}));
}

TEST(GroupingByDate, AMonthStartingWithItsYearComesBeforeTheYear) {
    // A year before 13 January 2026 is 13 January 2025: early January 2025 is
    // a year bucket, late January 2025 a month bucket, both starting 1 January.
    const Date now = wallClock(2026, 1, 13, 15, 0);
    // The file for the year bucket is listed first and both buckets start on the same day, so
    // neither input order nor start date alone gives the expected result.
    const std::vector<FileRef> files{modifiedAt(wallClock(2025, 1, 5, 10, 0)),
                                     modifiedAt(wallClock(2025, 1, 20, 10, 0))};
    EXPECT_EQ(group(files, now, Calendar("UTC", "en_US")).titles,
              (std::vector<std::string>{"January 2025", "2025"}));
}

}  // namespace
}  // namespace tesselwick
