/*
 * Checks which excerpts the shelf still gives back as puts and takes follow one another on a
 * single shelf, so each step depends on what the earlier ones left.
 */
#include <gtest/gtest.h>

#include "Platform/ExcerptShelf.h"

using namespace tesselwick;

namespace {

ExcerptShelf::Excerpt documentOf(std::size_t bytes, char fill = 'a') { return {std::nullopt, std::string(bytes, fill)}; }

// The two stamps differ in their first number alone, which must be enough to tell them apart.
const ContentIndex::Stamp kFirst{10, 1, 2, 3, 4};
const ContentIndex::Stamp kSecond{11, 1, 2, 3, 4};

}  // namespace

// The shelf keeps at most its bound, the oldest going first, and gives an
// excerpt only for the stamp it was read at, once.
TEST(ExcerptShelfTest, KeepsItsBoundAndGivesAnExcerptOnceForItsStamp) {
    ExcerptShelf shelf;
    // Rounded down, so three fit within the bound and a fourth pushes out the oldest.
    const std::size_t third = ExcerptShelf::kMaxBytes / 3;
    shelf.put("/a", kFirst, documentOf(third, 'a'));
    shelf.put("/b", kFirst, documentOf(third, 'b'));
    shelf.put("/c", kFirst, documentOf(third, 'c'));
    shelf.put("/d", kFirst, documentOf(third, 'd'));
    EXPECT_FALSE(shelf.take("/a", kFirst)) << "the oldest goes past the bound";
    EXPECT_EQ(shelf.take("/b", kFirst)->document->front(), 'b');
    EXPECT_FALSE(shelf.take("/b", kFirst)) << "taken once";
    EXPECT_FALSE(shelf.take("/c", kSecond)) << "read at another stamp";
    EXPECT_FALSE(shelf.take("/c", kFirst)) << "a wrong stamp drops it";
    shelf.put("/d", kSecond, documentOf(10, 'e'));
    EXPECT_EQ(*shelf.take("/d", kSecond)->document, std::string(10, 'e')) << "a newer read replaces the older";
    // One byte over the whole bound, so it cannot be kept even alone.
    shelf.put("/huge", kFirst, documentOf(ExcerptShelf::kMaxBytes + 1));
    EXPECT_FALSE(shelf.take("/huge", kFirst));
}
