#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Foundation/Date.h"

#include <unicode/uversion.h>  // only for the namespace of the forward declaration

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

namespace tesselwick {

class CalendarError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A calendar system with its time zone and locale, on ICU. Dates are worked
// out in calendar units, so a day across a daylight-saving change is not 86,400 s.
// Copies are independent; const members may be called from several threads.
class Calendar {
public:
    enum class Unit { day, month };

    // `localeID` also picks the calendar system ("en_US", "th_TH",
    // "de_DE@calendar=gregorian"). Throws CalendarError when ICU refuses both.
    Calendar(std::string_view timeZoneID, std::string_view localeID);
    // The system's time zone and the user's locale.
    static Calendar current();

    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    Calendar(Calendar&&) noexcept;
    Calendar& operator=(Calendar&&) noexcept;
    ~Calendar();

    const std::string& timeZoneID() const { return timeZoneID_; }
    const std::string& localeID() const { return localeID_; }

    // The first instant of the day, month or year holding `date`.
    Date startOfDay(Date date) const;
    Date startOfMonth(Date date) const;
    Date startOfYear(Date date) const;
    Date adding(Unit unit, int amount, Date date) const;
    // The year within its era, as the calendar counts it.
    int year(Date date) const;

    // ICU's own calendar, for formatters that need one.
    const icu::Calendar& icuCalendar() const { return *calendar_; }

private:
    enum class Field { year, month, day };
    Date startOf(Field field, Date date) const;

    std::string timeZoneID_;
    std::string localeID_;
    std::unique_ptr<icu::Calendar> calendar_;  // a prototype, cloned for each computation
};

}  // namespace tesselwick
