/*
 * Checks calendar arithmetic and month titles across time zones, clock changes, a leap month and
 * locales. Expected instants are written as UTC text and turned into dates by utc, which itself
 * runs on a UTC Calendar, so the first test checks that helper against ISO output and the zero
 * date.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "Foundation/Calendar.h"
#include "Foundation/DateFormatter.h"

namespace tesselwick {
namespace {

// Reads date, hour and minute; anything after the minutes is ignored.
Date utc(const char* iso) {
    int y, mo, d, h, mi;
    std::sscanf(iso, "%d-%d-%dT%d:%d", &y, &mo, &d, &h, &mi);
    const Calendar calendar("UTC", "en_US");
    // Date 0 is the start of 2001. Months are added first, while the day is still the 1st, so no
    // month is too short: 2026-12-13 is 25 * 12 + 11 = 311 months, then 12 days.
    Date date = calendar.startOfYear(Date{0});
    date = calendar.adding(Calendar::Unit::month, (y - 2001) * 12 + (mo - 1), date);
    date = calendar.adding(Calendar::Unit::day, d - 1, date);
    // Plain seconds are enough for the time of day, since UTC has no clock changes.
    return Date{date.secondsSinceReferenceDate + h * 3600.0 + mi * 60.0};
}

TEST(Calendar, UTCHelperMatchesISOText) {
    EXPECT_EQ(utc("2026-12-13T15:00").iso8601(), "2026-12-13T15:00:00Z");
    EXPECT_EQ(utc("2001-01-01T00:00").secondsSinceReferenceDate, 0);
}

TEST(Calendar, StartsOfDayMonthAndYearFollowTheTimeZone) {
    const Calendar newYork("America/New_York", "en_US");
    // 03:00 UTC on 1 December is still 30 November in New York.
    const Date date = utc("2026-12-01T03:00");
    // Midnight in New York is 05:00 UTC in winter and 04:00 UTC in daylight time, so the two
    // starts below differ by an hour although they come from the same date.
    EXPECT_EQ(newYork.startOfDay(date), utc("2026-11-30T05:00"));
    EXPECT_EQ(newYork.startOfMonth(date), utc("2026-11-01T04:00"));  // daylight time then
    EXPECT_EQ(newYork.startOfYear(date), utc("2026-01-01T05:00"));
    EXPECT_EQ(newYork.year(utc("2027-01-01T03:00")), 2026);
}

TEST(Calendar, DayThatBeginsInASkippedHourStartsAtItsFirstRealInstant) {
    // São Paulo moved its clocks from 00:00 to 01:00 on 4 November 2018.
    const Calendar saoPaulo("America/Sao_Paulo", "pt_BR");
    // Midnight did not exist that day. 03:00 UTC is where the clock jumped to 01:00, two hours
    // behind UTC.
    EXPECT_EQ(saoPaulo.startOfDay(utc("2018-11-04T15:00")), utc("2018-11-04T03:00"));
}

TEST(Calendar, AddsCalendarUnitsNotFixedSeconds) {
    const Calendar newYork("America/New_York", "en_US");
    // The night of 8 March 2026 is one hour short.
    EXPECT_EQ(newYork.adding(Calendar::Unit::day, 1, utc("2026-03-07T17:00")), utc("2026-03-08T16:00"));
    // Both instants are noon in New York, 23 hours apart, and the step back must undo the step
    // forward.
    EXPECT_EQ(newYork.adding(Calendar::Unit::day, -1, utc("2026-03-08T16:00")), utc("2026-03-07T17:00"));
    // A month after 31 January is the last day of February.
    EXPECT_EQ(newYork.adding(Calendar::Unit::month, 1, utc("2026-01-31T17:00")), utc("2026-02-28T17:00"));
    EXPECT_EQ(newYork.adding(Calendar::Unit::month, -12, utc("2026-12-13T05:00")), utc("2025-12-13T05:00"));
}

TEST(Calendar, StartsInALeapMonthStayInThatMonth) {
    // The Chinese year 2023 repeated its second month: the leap month ran from
    // 22 March to 19 April, after the plain second month from 20 February.
    const Calendar chinese("UTC", "zh_CN@calendar=chinese");
    // This date lies in the leap month. Going by the month number alone would give the start of
    // the plain second month, 20 February.
    const Date date = utc("2023-04-10T12:00");
    EXPECT_EQ(chinese.startOfDay(date), utc("2023-04-10T00:00"));
    EXPECT_EQ(chinese.startOfMonth(date), utc("2023-03-22T00:00"));
    EXPECT_EQ(chinese.startOfMonth(utc("2023-03-01T12:00")), utc("2023-02-20T00:00"));
}

TEST(Calendar, CopiesAreIndependentAndKeepTheirZone) {
    Calendar a("Asia/Tokyo", "ja_JP");
    Calendar b = a;
    // Replacing a after the copy shows whether b shares state with it. In Tokyo 20:00 UTC is
    // already 05:00 on 2 June, a day that began at 15:00 UTC on the 1st.
    a = Calendar("UTC", "en_US");
    EXPECT_EQ(b.timeZoneID(), "Asia/Tokyo");
    EXPECT_EQ(b.startOfDay(utc("2026-06-01T20:00")), utc("2026-06-01T15:00"));
    EXPECT_EQ(a.startOfDay(utc("2026-06-01T20:00")), utc("2026-06-01T00:00"));
}

TEST(DateFormatter, MonthTitlesFollowTheLocaleAndTimeZone) {
    const struct {
        const char* zone;
        const char* locale;
        const char* iso;
        const char* text;
    } cases[] = {
        {"UTC", "en_US", "2026-11-12T10:00", "November 2026"},
        {"America/New_York", "en_US", "2026-12-01T03:00", "November 2026"},
        {"Europe/Paris", "fr_FR", "2026-11-12T10:00", "novembre 2026"},
        {"Asia/Tokyo", "ja_JP", "2026-11-12T10:00", "2026年11月"},
    };
    for (const auto& c : cases) {
        // The pattern names the fields and the locale settles their order: Japanese puts the year
        // first and adds its own signs.
        const DateFormatter formatter(Calendar(c.zone, c.locale), "MMMM yyyy");
        EXPECT_EQ(formatter.string(utc(c.iso)), c.text) << c.locale;
    }
}

}  // namespace
}  // namespace tesselwick
