#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tesselwick {

// Converting NaN or an out-of-range double to an integer is undefined behaviour,
// so every such conversion goes through these: NaN becomes 0, the rest is clamped.
inline std::int64_t clampToInt64(double value, double low = -9.2233720368547748e18,
                                 double high = 9.2233720368547748e18) {
    if (std::isnan(value)) return 0;
    // 2^63 itself is out of range, so the top is the largest double below it.
    constexpr double kMax = 9223372036854774784.0;
    if (high > kMax) high = kMax;
    if (low < -kMax) low = -kMax;
    if (value <= low) return static_cast<std::int64_t>(low);
    if (value >= high) return static_cast<std::int64_t>(high);
    return static_cast<std::int64_t>(value);
}

inline int clampToInt(double value) {
    return static_cast<int>(clampToInt64(value, std::numeric_limits<int>::min(),
                                         std::numeric_limits<int>::max()));
}

// Rounds to the nearest whole number, halves away from zero.
inline double roundHalfAwayFromZero(double value) { return std::round(value); }

}  // namespace tesselwick
