/*
 * Does calendar arithmetic on Date values through ICU. The constructor builds one configured ICU
 * calendar as a prototype; each computation clones it, sets the clone to the given instant, works
 * in calendar fields and converts the result back. ICU reports errors through a status code:
 * creation turns a failure into CalendarError, while startOf and adding return the date they were
 * given.
 */
#include "Foundation/Calendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace tesselwick {

namespace {

constexpr double kMillisecondsPerSecond = 1000.0;

// ICU counts milliseconds since 1970 as a double, so 1.5 s becomes 1500.0.
UDate toUDate(Date date) { return date.unixTime() * kMillisecondsPerSecond; }
Date fromUDate(UDate value) { return Date::fromUnixTime(value / kMillisecondsPerSecond); }

std::unique_ptr<icu::Calendar> makeCalendar(std::string_view timeZoneID, std::string_view localeID) {
    UErrorCode status = U_ZERO_ERROR;
    // A raw pointer because createInstance adopts the zone, even when it fails; deleting it here
    // would free it twice.
    icu::TimeZone* zone = icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(timeZoneID.data(), static_cast<int32_t>(timeZoneID.size()))));
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(zone, icu::Locale(std::string(localeID).c_str()), status));
    if (U_FAILURE(status) || !calendar) throw CalendarError("Calendar: " + std::string(u_errorName(status)));
    // The start of a day that begins inside a skipped hour is its first real instant.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    return calendar;
}

// Setting the time and reading fields both change an ICU calendar, so the shared prototype must
// not be used directly. The clone keeps its zone, locale and skipped-hour option.
std::unique_ptr<icu::Calendar> at(const icu::Calendar& prototype, Date date) {
    std::unique_ptr<icu::Calendar> calendar(prototype.clone());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(date), status);
    return calendar;
}

}  // namespace

Calendar::Calendar(std::string_view timeZoneID, std::string_view localeID)
    : timeZoneID_(timeZoneID), localeID_(localeID), calendar_(makeCalendar(timeZoneID, localeID)) {}

Calendar Calendar::current() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString zoneID;
    zone->getID(zoneID);
    std::string zoneText;
    zoneID.toUTF8String(zoneText);
    return Calendar(zoneText, icu::Locale::getDefault().getName());
}

Calendar::Calendar(const Calendar& other)
    : timeZoneID_(other.timeZoneID_), localeID_(other.localeID_), calendar_(other.calendar_->clone()) {}

Calendar& Calendar::operator=(const Calendar& other) {
    // The copy is completed before the move assignment, so an exception while copying leaves this
    // calendar unchanged.
    if (this != &other) *this = Calendar(other);
    return *this;
}

// Defaulted here, where icu::Calendar is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it. A moved-from calendar holds no prototype and may
// only be assigned to or destroyed.
Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

// Reads the fields of `date`, clears the clone and sets back only those down to `field`. For a
// month, 17 May 2024 15:30 keeps year and month and becomes 1 May 00:00.
Date Calendar::startOf(Field field, Date date) const {
    auto calendar = at(*calendar_, date);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t era = calendar->get(UCAL_ERA, status);
    const int32_t year = calendar->get(UCAL_YEAR, status);
    const int32_t month = calendar->get(UCAL_MONTH, status);
    const int32_t day = calendar->get(UCAL_DATE, status);
    // A lunar calendar may repeat a month; the repeat is told apart by this flag.
    const int32_t leapMonth = calendar->get(UCAL_IS_LEAP_MONTH, status);
    // Cleared fields fall back to the first month, the first day and midnight.
    calendar->clear();
    // The year is counted within its era, so it names the right year only together with the era.
    calendar->set(UCAL_ERA, era);
    calendar->set(UCAL_YEAR, year);
    if (field != Field::year) calendar->set(UCAL_MONTH, month);
    if (field != Field::year && leapMonth != 0) calendar->set(UCAL_IS_LEAP_MONTH, leapMonth);
    if (field == Field::day) calendar->set(UCAL_DATE, day);
    const UDate start = calendar->getTime(status);
    // ICU calls leave a failed status as it is, so this one check covers the field reads above as
    // well.
    return U_FAILURE(status) ? date : fromUDate(start);
}

Date Calendar::startOfDay(Date date) const { return startOf(Field::day, date); }
Date Calendar::startOfMonth(Date date) const { return startOf(Field::month, date); }
Date Calendar::startOfYear(Date date) const { return startOf(Field::year, date); }

Date Calendar::adding(Unit unit, int amount, Date date) const {
    auto calendar = at(*calendar_, date);
    UErrorCode status = U_ZERO_ERROR;
    // A negative amount goes back. ICU pins a day the target month lacks to its last one: 31
    // January plus one month is 28 or 29 February.
    calendar->add(unit == Unit::day ? UCAL_DATE : UCAL_MONTH, amount, status);
    const UDate result = calendar->getTime(status);
    return U_FAILURE(status) ? date : fromUDate(result);
}

int Calendar::year(Date date) const {
    auto calendar = at(*calendar_, date);
    UErrorCode status = U_ZERO_ERROR;
    return calendar->get(UCAL_YEAR, status);
}

}  // namespace tesselwick
