/*
 * Produces a repeatable number sequence from a single 64-bit state; the bounded integer and float
 * draws both take their bits from the raw step, so each draw, retries included, moves the sequence
 * on.
 */
#include "Map/SeededGenerator.h"

#include <cmath>
#include <stdexcept>

namespace tesselwick {

std::uint64_t SeededGenerator::next() {
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t SeededGenerator::next(std::uint64_t upperBound) {
    if (upperBound == 0) throw std::invalid_argument("SeededGenerator: upper bound 0");
    unsigned __int128 product = static_cast<unsigned __int128>(next()) * upperBound;
    if (static_cast<std::uint64_t>(product) < upperBound) {
        // The threshold is below the bound, so the outer test avoids this division for most draws.
        // For bound 6 it is 4: low halves 0 to 3 are redrawn, which removes the bias.
        const std::uint64_t threshold = (0 - upperBound) % upperBound;  // 2^64 mod n
        while (static_cast<std::uint64_t>(product) < threshold) {
            product = static_cast<unsigned __int128>(next()) * upperBound;
        }
    }
    return static_cast<std::uint64_t>(product >> 64);
}

float SeededGenerator::random(float upperBound) {
    if (!(upperBound > 0) || !std::isfinite(upperBound)) {
        throw std::invalid_argument("SeededGenerator: bound not above 0 or not finite");
    }
    constexpr float kUnit = 1.0f / 16777216.0f;  // 2^-24
    for (;;) {
        const float unit = static_cast<float>(next() & 0xFFFFFFULL) * kUnit;
        const float value = upperBound * unit;
        // Rounding can lift the product to the bound itself, as with the smallest subnormal and a
        // unit of 0.75.
        if (value != upperBound) return value;
    }
}

}  // namespace tesselwick
