/*
 * Pins down what Arrangement takes from a set of items: a fingerprint text that follows the
 * visible layout, and a list of the items without their bookmarks. The fingerprint tests compare
 * texts of slightly changed items, so they show which fields count, how coordinates are rounded
 * and that the order of the items is irrelevant.
 */
#include <gtest/gtest.h>

#include "Canvas/Arrangement.h"
#include "BoardFixtures.h"

namespace tesselwick {
namespace {

using testing::numberedFile;
using testing::numberedID;
using testing::numberedRegion;

TEST(ArrangementTest, FingerprintsOfTheWorkedExamples) {
    EXPECT_EQ(Arrangement::fingerprint({}), "cbf29ce484222325");
    // The origin is deliberately off whole numbers: halves round away from zero, so 10.4 counts as
    // 10 and -2.5 as -3.
    CanvasItem item = numberedFile(1, {10.4, -2.5, 100, 50});
    item.path.reset();
    EXPECT_EQ(Arrangement::fingerprint({item}), "da307b880c6accd7");
}

TEST(ArrangementTest, FingerprintFollowsOnlyWhatArrangementShows) {
    CanvasItem base = numberedRegion(1, {0, 0, 300, 200});
    base.parentID = numberedID(9);
    std::string original = Arrangement::fingerprint({base});

    struct Case {
        const char* change;
        void (*apply)(CanvasItem&);
        bool changesFingerprint;
    };
    // The two small moves sit on either side of the rounding edge: x 0.4 still rounds to 0, while
    // 0.5 rounds to 1. The rectangle with negative sizes covers the same area as the base, 0 to
    // 300 by 0 to 200, and so must give the same text.
    const Case cases[] = {
        {"z", [](CanvasItem& i) { i.z = 50; }, false},
        {"subtitle", [](CanvasItem& i) { i.subtitle = "sub"; }, false},
        {"kind", [](CanvasItem& i) { i.kind = ItemKind::note; }, false},
        {"path", [](CanvasItem& i) { i.path = "/x"; }, false},
        {"role", [](CanvasItem& i) { i.role = RegionRole::row; }, false},
        {"connector ends", [](CanvasItem& i) { i.fromID = numberedID(5); }, false},
        {"move by 0.4", [](CanvasItem& i) { i.frame.origin.x = 0.4; }, false},
        {"move across .5", [](CanvasItem& i) { i.frame.origin.x = 0.5; }, true},
        {"negative size standardized", [](CanvasItem& i) { i.frame = Rect(300, 200, -300, -200); }, false},
        {"parent", [](CanvasItem& i) { i.parentID.reset(); }, true},
        {"text", [](CanvasItem& i) { i.text = "Other"; }, true},
        {"collapsed", [](CanvasItem& i) { i.isCollapsed = true; }, true},
        {"colour", [](CanvasItem& i) { i.color = CanvasColor::red; }, true},
    };
    for (const Case& c : cases) {
        // Each case starts from a new copy of the base, so a difference can come only from its own
        // change.
        CanvasItem changed = base;
        c.apply(changed);
        EXPECT_EQ(Arrangement::fingerprint({changed}) != original, c.changesFingerprint) << c.change;
    }
}

TEST(ArrangementTest, FingerprintRoundsHalvesAwayFromZeroAndIgnoresOrder) {
    CanvasItem half = numberedFile(1, {0.5, -0.5, 100, 50});
    CanvasItem whole = numberedFile(1, {1, -1, 100, 50});
    // 0.5 and -0.5 round to 1 and -1, which makes both items the same to the fingerprint.
    EXPECT_EQ(Arrangement::fingerprint({half}), Arrangement::fingerprint({whole}));
    CanvasItem other = numberedFile(2, {0, 0, 1, 1});
    EXPECT_EQ(Arrangement::fingerprint({half, other}), Arrangement::fingerprint({other, half}));
    // Values beyond any integer still give a fingerprint rather than undefined behaviour.
    CanvasItem huge = numberedFile(3, {1e300, -1e300, 1e300, 1});
    EXPECT_FALSE(Arrangement::fingerprint({huge}).empty());
}

TEST(ArrangementTest, ArrangementDropsBookmarksInIdOrder) {
    CanvasItem b = numberedFile(2, {0, 0, 1, 1});
    CanvasItem a = numberedFile(1, {0, 0, 1, 1});
    a.bookmark = "bytes";
    // The higher id is listed first here, so the order checked below cannot come from the order of
    // insertion.
    ItemMap items{{b.id, b}, {a.id, a}};
    std::vector<CanvasItem> arrangement = Arrangement::of(items);
    ASSERT_EQ(arrangement.size(), 2u);
    EXPECT_EQ(arrangement[0].id, a.id);
    EXPECT_EQ(arrangement[0].bookmark, std::nullopt);
    // An item that has no bookmark comes through equal in every compared field.
    EXPECT_EQ(arrangement[1], b);
}

}  // namespace
}  // namespace tesselwick
