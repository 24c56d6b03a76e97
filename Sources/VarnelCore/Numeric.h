#pragma once

#include <cmath>
#include <cstdint>

namespace varnel {

// Converting NaN or an out-of-range double to an integer is undefined
// behaviour, so every such conversion goes through here: NaN becomes 0.
inline std::int64_t clampToInt64(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kMax = 9223372036854774784.0;  // largest double below 2^63
    if (value >= kMax) return static_cast<std::int64_t>(kMax);
    if (value <= -kMax) return -static_cast<std::int64_t>(kMax);
    return static_cast<std::int64_t>(value);
}

}  // namespace varnel
