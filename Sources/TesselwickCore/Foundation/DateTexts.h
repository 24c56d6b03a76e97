#pragma once

#include <string>

#include "Foundation/Calendar.h"
#include "Foundation/Date.h"

namespace tesselwick {

// Date texts in the calendar's locale and time zone.
namespace DateTexts {

// The medium date and the short time joined by the locale's long date-time
// pattern: "Mar 4, 2025 at 3:07 PM" in en_US. Throws CalendarError.
std::string dateAndTime(const Calendar& calendar, Date date);

// `date` relative to `now` in its largest calendar unit that is not zero
// (years, months, weeks, days, hours, minutes, seconds), in the long form with
// named values: "yesterday", "3 hours ago", "now". Throws CalendarError.
std::string relative(const Calendar& calendar, Date date, Date now);

}  // namespace DateTexts

}  // namespace tesselwick
