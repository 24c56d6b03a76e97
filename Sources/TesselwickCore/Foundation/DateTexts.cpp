/*
 * Writes dates as user texts in the calendar's locale: one function gives the day with the time,
 * the other the distance from a given moment. Both build their ICU objects anew on each call and
 * share no state. An ICU status that reports failure ends in a CalendarError naming the step.
 */
#include "Foundation/DateTexts.h"

#include <memory>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/simpleformatter.h>
#include <unicode/smpdtfmt.h>

namespace tesselwick::DateTexts {

namespace {

void check(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) throw CalendarError(std::string(what) + ": " + u_errorName(status));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

// Only a SimpleDateFormat can give its pattern; the cast yields null for any other kind of format,
// and that throws.
icu::UnicodeString patternOf(icu::DateFormat* format) {
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format);
    if (!simple) throw CalendarError("Date format: no pattern for the locale");
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return pattern;
}

}  // namespace

std::string dateAndTime(const Calendar& calendar, Date date) {
    const icu::Locale locale(calendar.localeID().c_str());
    std::unique_ptr<icu::DateFormat> dateFormat(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
    std::unique_ptr<icu::DateFormat> timeFormat(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    if (!dateFormat || !timeFormat) throw CalendarError("Date format: no formats for the locale");

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    check(status, "Date-time pattern");
    // `glue` refers into the generator, which must live until the joiner is built.
    const icu::UnicodeString& glue = generator->getDateTimeFormat(UDAT_LONG, status);
    check(status, "Date-time pattern");
    // The glue is "{1} 'at' {0}": {1} takes the date, {0} the time.
    icu::SimpleFormatter joiner(glue, 2, 2, status);
    check(status, "Date-time pattern");
    icu::UnicodeString pattern;
    // The time goes first because it fills {0}. English gives a pattern such as MMM d, y 'at' h:mm
    // a; the joiner keeps the quotes, which still mark "at" as plain text.
    joiner.format(patternOf(timeFormat.get()), patternOf(dateFormat.get()), pattern, status);
    check(status, "Date-time pattern");

    icu::SimpleDateFormat format(pattern, locale, status);
    check(status, "Date format");
    format.setCalendar(calendar.icuCalendar());
    icu::UnicodeString text;
    format.format(date.unixTime() * 1000.0, text);
    return utf8(text);
}

std::string relative(const Calendar& calendar, Date date, Date now) {
    struct Unit {
        UCalendarDateFields field;
        URelativeDateTimeUnit unit;
    };
    // From largest to smallest: the loop stops at the first unit with a difference, so a smaller
    // one placed earlier would hide the larger ones.
    static constexpr Unit kUnits[] = {
        {UCAL_YEAR, UDAT_REL_UNIT_YEAR},       {UCAL_MONTH, UDAT_REL_UNIT_MONTH},
        {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK}, {UCAL_DATE, UDAT_REL_UNIT_DAY},
        {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR}, {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
        {UCAL_SECOND, UDAT_REL_UNIT_SECOND},
    };
    UErrorCode status = U_ZERO_ERROR;
    // fieldDifference changes the calendar it is called on, so it gets a clone and the caller's
    // calendar keeps its time.
    std::unique_ptr<icu::Calendar> walker(calendar.icuCalendar().clone());
    walker->setTime(now.unixTime() * 1000.0, status);
    check(status, "Relative date");
    // Stays at 0 seconds when no unit differs, as for two equal moments.
    int amount = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    // Each difference moves the walker on, so the next unit counts what is left.
    for (const Unit& candidate : kUnits) {
        // Whole units only, negative for the past. Ten days ahead give 0 years, 0 months and 1
        // week, and the three days left are dropped.
        int difference = walker->fieldDifference(date.unixTime() * 1000.0, candidate.field, status);
        check(status, "Relative date");
        if (difference != 0) {
            amount = difference;
            unit = candidate.unit;
            break;
        }
    }
    const icu::Locale locale(calendar.localeID().c_str());
    icu::RelativeDateTimeFormatter formatter(locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    check(status, "Relative date");
    icu::UnicodeString text;
    // Words are preferred to numbers where the locale has them: in English 1 day is "tomorrow",
    // while 5 days are "in 5 days".
    formatter.format(amount, unit, text, status);
    check(status, "Relative date");
    return utf8(text);
}

}  // namespace tesselwick::DateTexts
