/*
 * Checks a hash map and set by running the same random edits on FlatHashMap and std::unordered_map
 * and comparing them. runRandomEdits drives both tables and calls expectSameEntries at intervals,
 * after a clear and at the end. It runs once with the standard hash and once with CrowdedHash,
 * whose many collisions exercise probing and erasing. Smaller tests cover lookup by view, equality
 * and insertion into a set.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Foundation/FlatHashMap.h"
#include "Foundation/TextHash.h"

using namespace tesselwick;

namespace {

// Few distinct hashes: long probe runs that wrap past the end of the slots,
// where erasing must shift entries back across the wrap.
struct CrowdedHash {
    // Yields only five values for the keys used here, so 60 of the 300 keys share each one. The
    // shift leaves the low 40 bits zero, so a table that picks slots from the low bits alone would
    // start every key at the same one.
    std::size_t operator()(int key) const { return static_cast<std::size_t>(key % 5) << 40; }
};

// Compares size, iteration and lookup separately, since each can go wrong while the others hold.
// An entry met twice while iterating fails at emplace.
template <typename Map>
void expectSameEntries(const Map& map, const std::unordered_map<int, std::string>& reference, int keyRange) {
    ASSERT_EQ(map.size(), reference.size());
    std::map<int, std::string> listed;
    for (const auto& [key, value] : map) EXPECT_TRUE(listed.emplace(key, value).second) << "listed twice: " << key;
    EXPECT_EQ(listed, (std::map<int, std::string>(reference.begin(), reference.end())));
    // The range also covers keys that are not stored, so a key that was erased but can still be
    // found is noticed.
    for (int key = 0; key < keyRange; ++key) {
        auto found = reference.find(key);
        ASSERT_EQ(map.contains(key), found != reference.end()) << key;
        if (found != reference.end()) {
            EXPECT_EQ(map.at(key), found->second);
        }
    }
}

template <typename Hash>
void runRandomEdits(std::uint32_t seed) {
    // A fixed seed makes a failing run repeat exactly.
    std::mt19937 random(seed);
    FlatHashMap<int, std::string, Hash> map;
    std::unordered_map<int, std::string> reference;
    constexpr int kKeys = 300;
    for (int step = 0; step < 3000; ++step) {
        const int key = static_cast<int>(random() % kKeys);
        // Long values live on the heap, so a lost or doubled move shows.
        const std::string value = "value of " + std::to_string(key) + " at step " + std::to_string(step);
        // Two cases in five insert, two erase, and the last resizes or clears. The two tables must
        // get the same edit in each step, or they drift apart.
        switch (random() % 5) {
            case 0:
            case 1: {
                // When the key is present, try_emplace must leave the old value alone. The value
                // names its step, so an overwrite would show.
                auto [entry, added] = map.try_emplace(key, value);
                auto [expected, expectedAdded] = reference.try_emplace(key, value);
                ASSERT_EQ(added, expectedAdded);
                EXPECT_EQ(entry->second, expected->second);
                break;
            }
            case 2:
                ASSERT_EQ(map.erase(key), reference.erase(key));
                break;
            case 3:
                // Erases through an iterator, a separate path from erasing by key.
                if (auto found = map.find(key); found != map.end()) {
                    map.erase(found);
                    reference.erase(key);
                }
                break;
            default:
                // The requested room may be less than the current size; in either case the entries
                // must survive.
                if (random() % 50 == 0) map.reserve(random() % 600);
                if (random() % 400 == 0) {
                    map.clearKeepingRoom();
                    reference.clear();
                    expectSameEntries(map, reference, kKeys);
                    // A fatal assertion leaves only the helper it is in, so the run has to be
                    // stopped here by hand.
                    if (::testing::Test::HasFatalFailure()) return;
                }
                break;
        }
        // A full comparison looks up all 300 keys, so it is made on 31 of the 3000 steps.
        if (step % 97 == 0) expectSameEntries(map, reference, kKeys);
    }
    expectSameEntries(map, reference, kKeys);
}

}  // namespace

TEST(FlatHashMap, AgreesWithAStandardTableThroughRandomEdits) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        // Adds the seed to any failure message from the runs below.
        SCOPED_TRACE(seed);
        runRandomEdits<std::hash<int>>(seed);
        runRandomEdits<CrowdedHash>(seed);
    }
}

TEST(FlatHashMap, ATextKeyIsFoundByAViewAndAMissingOneThrowsFromAt) {
    FlatHashMap<std::string, int, TextHash> map;
    std::string longPath = "/home/someone/Documents/a rather long folder name/report.pdf";
    map.try_emplace(longPath, 7);
    // Lookup takes a view, so callers need not build a std::string to search.
    EXPECT_EQ(map.find(std::string_view(longPath))->second, 7);
    EXPECT_EQ(map.count(std::string_view("/elsewhere")), 0u);
    EXPECT_THROW(map.at(std::string("/elsewhere")), std::out_of_range);
    FlatHashMap<std::string, int, TextHash> same;
    // Reserved room is not part of the value: maps with the same entries are equal whatever their
    // capacity.
    same.reserve(1000);
    same.try_emplace(longPath, 7);
    EXPECT_EQ(map, same);
    same.try_emplace("/another", 1);
    EXPECT_FALSE(map == same);
}

TEST(FlatHashSet, InsertAnswersWhetherTheKeyIsNew) {
    FlatHashSet<std::string_view> seen;
    // The set holds views and not the text itself, so these strings must live as long as it is
    // used.
    std::string a = "a", b = "b";
    EXPECT_TRUE(seen.insert(a));
    // The same text from another address is the same key.
    EXPECT_FALSE(seen.insert(std::string_view("a")));
    EXPECT_TRUE(seen.insert(b));
    EXPECT_TRUE(seen.contains(std::string_view("b")));
    EXPECT_FALSE(seen.contains(std::string_view("c")));
    EXPECT_EQ(seen.size(), 2u);
}
