/*
 * Folds bytes into a 64-bit running state, xor first and then a multiply modulo 2^64. The state
 * carries over between calls, so adding "ab" equals adding "a" and then "b".
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace tesselwick {

// 64-bit FNV-1a, fed piece by piece.
class FNV1a {
public:
    static constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
    static constexpr std::uint64_t kPrime = 0x100000001b3ULL;

    void add(std::string_view bytes) {
        for (unsigned char c : bytes) {
            hash_ ^= c;
            hash_ *= kPrime;
        }
    }
    std::uint64_t value() const { return hash_; }

    static std::uint64_t hash(std::string_view bytes) {
        FNV1a h;
        h.add(bytes);
        return h.value();
    }

private:
    std::uint64_t hash_ = kOffsetBasis;
};

}  // namespace tesselwick
