#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Foundation/Calendar.h"

#include <unicode/uversion.h>  // only for the namespace of the forward declaration

U_NAMESPACE_BEGIN
class DateFormat;
U_NAMESPACE_END

namespace tesselwick {

// Date texts from a localized template such as "MMMM yyyy": the locale picks
// the pattern ("November 2026", "novembre 2026"). Uses a copy of the calendar,
// with its time zone and locale. One formatter serves one thread at a time.
class DateFormatter {
public:
    // Throws CalendarError when ICU has no pattern for the template.
    DateFormatter(const Calendar& calendar, std::string_view localizedTemplate);
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;
    ~DateFormatter();

    std::string string(Date date) const;

private:
    std::unique_ptr<icu::DateFormat> format_;
};

}  // namespace tesselwick
