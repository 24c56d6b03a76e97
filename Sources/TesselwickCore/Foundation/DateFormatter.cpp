/*
 * Turns a localized template into an ICU format once, at construction, and then writes dates with
 * it. The constructor asks the locale for its best pattern, builds the format and gives it the
 * calendar. Each ICU status is checked before its result is used, so a failure throws and leaves
 * no half-built formatter.
 */
#include "Foundation/DateFormatter.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

namespace tesselwick {

namespace {

icu::UnicodeString utf16(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

void check(UErrorCode status) {
    if (U_FAILURE(status)) throw CalendarError("Date format: " + std::string(u_errorName(status)));
}

}  // namespace

DateFormatter::DateFormatter(const Calendar& calendar, std::string_view localizedTemplate) {
    const icu::Locale locale(calendar.localeID().c_str());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    check(status);
    const icu::UnicodeString pattern = generator->getBestPattern(utf16(localizedTemplate), status);
    check(status);
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    check(status);
    format->setCalendar(calendar.icuCalendar());  // copies it, time zone included
    format_ = std::move(format);
}

// Defined here, where ICU's DateFormat is a complete type, as unique_ptr needs for deleting it.
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;
DateFormatter::~DateFormatter() = default;

std::string DateFormatter::string(Date date) const {
    icu::UnicodeString text;
    // ICU takes milliseconds since 1970: a Date of 0 becomes 978307200000.
    format_->format(date.unixTime() * 1000.0, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

}  // namespace tesselwick
