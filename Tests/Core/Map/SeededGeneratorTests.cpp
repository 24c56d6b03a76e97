/*
 * Runs the seeded generator beside a second implementation of the same algorithm and demands equal
 * values and an equal end state. Equal states matter as much as equal values: they show that both
 * sides took the same number of raw draws, rejected ones included. Further cases cover shuffling,
 * copying, the smallest inputs and refused bounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "Map/SeededGenerator.h"

using namespace tesselwick;

namespace {

// An independent SplitMix64 with the same ways of drawing, to check the
// generator's sequences against.
struct ReferenceSplitMix {
    // The whole state; every raw draw advances it by one fixed step, so it also tells how many
    // draws were made.
    std::uint64_t s;

    std::uint64_t next() {
        s += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Maps a raw draw to 0..n-1 through the high half of a 128-bit product. Draws whose low half
    // is under 2^64 mod n are rejected, or some results would come up more often. For n = 7 the
    // threshold is 2, so low halves 0 and 1 are drawn again. n must not be 0.
    std::uint64_t below(std::uint64_t n) {
        for (;;) {
            const unsigned __int128 m = static_cast<unsigned __int128>(next()) * n;
            const auto low = static_cast<std::uint64_t>(m);
            // 2^64 mod n, from the 128-bit value itself.
            const auto threshold = static_cast<std::uint64_t>((static_cast<unsigned __int128>(1) << 64) % n);
            if (low >= threshold) return static_cast<std::uint64_t>(m >> 64);
        }
    }

    // Uses the low 24 bits of a draw, which a float holds exactly. A product that rounds to the
    // bound is drawn again, keeping the range half-open.
    float unit(float bound) {
        for (;;) {
            const float x = bound * (static_cast<float>(next() % 16777216ULL) / 16777216.0f);
            if (x != bound) return x;
        }
    }
};

}  // namespace

TEST(SeededGeneratorTest, FirstDrawFromSeedZero) {
    SeededGenerator generator(0);
    EXPECT_EQ(generator.next(), 0xE220A8397B1DCDAFULL);
}

TEST(SeededGeneratorTest, DrawsOfEveryKindFollowTheReference) {
    for (const std::uint64_t seed : {0ULL, 42ULL, 49ULL, 0xFFFFFFFFFFFFFFFFULL}) {
        SeededGenerator generator(seed);
        ReferenceSplitMix reference{seed};
        for (int i = 0; i < 50; ++i) {
            EXPECT_EQ(generator.next(), reference.next());
            // The last bound, 2^63 + 1, has a threshold of 2^63 - 1, so nearly half its draws are
            // rejected and the retry loop really runs.
            for (const std::uint64_t bound : {1ULL, 2ULL, 7ULL, 1000ULL, (1ULL << 63) + 1}) {
                EXPECT_EQ(generator.next(bound), reference.below(bound)) << "bound " << bound;
            }
            for (const float bound : {1.0f, 0.25f, 1e30f}) EXPECT_EQ(generator.random(bound), reference.unit(bound));
        }
        EXPECT_EQ(generator.state, reference.s);
    }
}

TEST(SeededGeneratorTest, ShuffleIsFisherYatesFrontToBack) {
    std::vector<int> list(10);
    std::iota(list.begin(), list.end(), 0);
    std::vector<int> expected = list;
    ReferenceSplitMix reference{42};
    // The last position has nothing left to swap with and takes no draw: ten elements use nine
    // bounded draws, with bounds 10 down to 2.
    for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
        std::swap(expected[i], expected[i + reference.below(expected.size() - i)]);
    }
    SeededGenerator generator(42);
    generator.shuffle(list);
    EXPECT_EQ(list, expected);
    EXPECT_EQ(generator.state, reference.s);
}

TEST(SeededGeneratorTest, CopiesRepeatTheSequence) {
    SeededGenerator first(7);
    first.next();
    // Copied after one draw, so the copy must carry on from the current state, not from the seed.
    SeededGenerator second = first;
    std::vector<int> a{1, 2, 3, 4, 5};
    std::vector<int> b = a;
    first.shuffle(a);
    second.shuffle(b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(first.random(3), second.random(3));
}

TEST(SeededGeneratorTest, SmallCases) {
    SeededGenerator generator(5);
    const std::uint64_t before = generator.state;
    EXPECT_EQ(generator.next(1), 0u);
    EXPECT_NE(generator.state, before);  // still advances

    const SeededGenerator unchanged = generator;
    std::vector<int> one{9};
    std::vector<int> none;
    generator.shuffle(one);
    generator.shuffle(none);
    // Unlike a draw with bound 1, shuffling one or no element must leave the state alone.
    EXPECT_EQ(generator, unchanged);
    EXPECT_EQ(one, std::vector<int>{9});
}

TEST(SeededGeneratorTest, BadBoundsThrow) {
    SeededGenerator generator(1);
    EXPECT_THROW(generator.next(0), std::invalid_argument);
    for (const float bound : {0.0f, -1.0f, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_THROW(generator.random(bound), std::invalid_argument) << bound;
    }
}
