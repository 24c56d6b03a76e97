#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace tesselwick {

// SplitMix64: the one source of random choices in clustering, so that the same
// input and seed give the same clusters. Copying copies the sequence.
struct SeededGenerator {
    std::uint64_t state = 0;

    explicit SeededGenerator(std::uint64_t seed) : state(seed) {}

    std::uint64_t next();
    // Uniform in 0 ..< upperBound (multiply-high with rejection). Throws
    // std::invalid_argument for 0.
    std::uint64_t next(std::uint64_t upperBound);
    // Uniform in [0, upperBound). Throws std::invalid_argument unless the bound
    // is above 0 and finite.
    float random(float upperBound);

    // Fisher–Yates, front to back; 0 or 1 elements draw nothing.
    template <typename T>
    void shuffle(std::vector<T>& list) {
        for (std::size_t i = 0; i + 1 < list.size(); ++i) {
            const std::size_t j = i + static_cast<std::size_t>(next(list.size() - i));
            using std::swap;
            swap(list[i], list[j]);
        }
    }

    friend bool operator==(const SeededGenerator&, const SeededGenerator&) = default;
};

}  // namespace tesselwick
