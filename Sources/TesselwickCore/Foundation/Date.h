#pragma once

#include <compare>
#include <string>

namespace tesselwick {

// A moment as seconds since 2001-01-01 00:00:00 UTC, the form dates are stored in.
struct Date {
    static constexpr double kUnixOffset = 978307200.0;  // 1970 → 2001

    double secondsSinceReferenceDate = 0;

    static Date now();
    static Date fromUnixTime(double seconds) { return Date{seconds - kUnixOffset}; }
    double unixTime() const { return secondsSinceReferenceDate + kUnixOffset; }

    // "2001-01-01T00:00:00Z": UTC, whole seconds (fractions dropped toward the past).
    std::string iso8601() const;

    friend auto operator<=>(const Date&, const Date&) = default;
};

}  // namespace tesselwick
