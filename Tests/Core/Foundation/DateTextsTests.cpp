/*
 * Checks the absolute and relative texts made for a date. One fixed instant is used throughout, as
 * the date to show in the first test and as the present moment in the second, so the results do
 * not depend on the clock.
 */
#include <gtest/gtest.h>

#include "Foundation/DateTexts.h"

namespace tesselwick {
namespace {

// 2025-03-04 15:07 in New York (20:07 UTC).
constexpr Date kMarch4{762811620};

TEST(DateTexts, DateAndTimeJoinsMediumDateAndShortTimeWithTheLongPattern) {
    struct Case {
        const char* timeZone;
        const char* locale;
        const char* expected;
    };
    // U+202F is the narrow no-break space these English texts put before PM; a plain space would
    // not match.
    const Case cases[] = {
        {"America/New_York", "en_US", "Mar 4, 2025 at 3:07\u202FPM"},
        {"UTC", "en_US", "Mar 4, 2025 at 8:07\u202FPM"},
        {"Europe/Berlin", "de_DE", "04.03.2025 um 21:07"},
        {"Europe/London", "en_GB", "4 Mar 2025 at 20:07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateTexts::dateAndTime(Calendar(c.timeZone, c.locale), kMarch4), c.expected) << c.locale;
    }
}

TEST(DateTexts, RelativeUsesTheLargestUnitThatIsNotZeroWithNamedValues) {
    const Calendar calendar("America/New_York", "en_US");
    struct Case {
        // Positive values lie in the past, negative ones in the future.
        double secondsBefore;
        const char* expected;
    };
    // Units are cut down, not rounded up: 90 seconds is 1 minute, and a day and three hours is
    // still "yesterday". A value of one uses a name where the language has one, so 800 days is "2
    // years ago" but 400 is "last year".
    const Case cases[] = {
        {0, "now"},
        {-30, "in 30 seconds"},
        {45, "45 seconds ago"},
        {90, "1 minute ago"},
        {3 * 3600, "3 hours ago"},
        {86400, "yesterday"},
        {86400 + 3 * 3600, "yesterday"},
        {3 * 86400, "3 days ago"},
        {8 * 86400, "last week"},
        {40 * 86400, "last month"},
        {400 * 86400, "last year"},
        {800 * 86400, "2 years ago"},
    };
    for (const Case& c : cases) {
        Date date{kMarch4.secondsSinceReferenceDate - c.secondsBefore};
        EXPECT_EQ(DateTexts::relative(calendar, date, kMarch4), c.expected) << c.secondsBefore;
    }
}

}  // namespace
}  // namespace tesselwick
