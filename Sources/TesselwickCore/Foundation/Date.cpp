/*
 * Reads the system clock into a Date and writes a Date as UTC text, both by way of Unix time.
 */
#include "Foundation/Date.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "Foundation/Numeric.h"

namespace tesselwick {

Date Date::now() {
    using namespace std::chrono;
    auto since = duration<double>(system_clock::now().time_since_epoch()).count();
    return fromUnixTime(since);
}

std::string Date::iso8601() const {
    using namespace std::chrono;
    // Clamped so that a damaged date cannot overflow the calendar arithmetic.
    auto seconds = clampToInt64(std::floor(unixTime()), -62135596800.0, 253402300799.0);
    sys_seconds moment{std::chrono::seconds(seconds)};
    // Rounding down, not toward zero, keeps the time of day from going negative before 1970:
    // second -1 is day -1 plus 86399 seconds, 1969-12-31T23:59:59Z.
    auto day = floor<days>(moment);
    year_month_day ymd{day};
    hh_mm_ss<std::chrono::seconds> time{moment - day};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    return buffer;
}

}  // namespace tesselwick
