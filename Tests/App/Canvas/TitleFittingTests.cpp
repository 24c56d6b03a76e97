/*
 * Checks how ItemLayer::fitTitle picks a font size, one or two lines and a label width for a title
 * in a given room. The first test passes in a measure with simple arithmetic, so an expected fit
 * can be worked out by hand, and records the sizes at which a wrapped layout was tried. The second
 * measures with the real system font, then looks at the cache in which fits are kept.
 */
#include <QFontMetricsF>

#include "CanvasLayersSupport.h"

namespace tesselwick {
namespace {

// Half the size per character; wrapped greedily at spaces, lines 1.2 × size tall.
struct FixedTitleMeasure {
    // The lambda appends here through `this`, so the struct must outlive the fitTitle call that
    // uses its measure.
    std::vector<double> wrappedSizes;
    ItemLayer::TitleMeasure measure() {
        auto width = [](const QString& s, double size) { return 0.5 * size * s.size(); };
        return {width, [this, width](const QString& s, double size, double box) {
                    wrappedSizes.push_back(size);
                    int lines = 1;
                    double line = 0, widest = 0;
                    for (const QString& word : s.split(' ', Qt::SkipEmptyParts)) {
                        double w = width(word, size), joined = line > 0 ? line + width(" ", size) + w : w;
                        if (line > 0 && joined > box) {
                            ++lines;
                            widest = std::max(widest, line);
                            line = w;
                        } else {
                            line = joined;
                        }
                    }
                    return ItemLayer::WrappedSize{lines * 1.2 * size, std::max(widest, line)};
                }};
    }
};

TEST(TitleFittingTest, FixedMeasureCases) {
    struct Case {
        const char* title;
        double width;
        TitleFit expected;
        std::vector<double> wrappedAt;
    };
    // "Photos" at 17 measures 0.5 × 17 × 6 = 51, and 4 more makes 55. A room of 53 is too small
    // for that, so 16 is taken: 48 + 4 = 52.
    const std::vector<Case> cases{
        {"Photos", 100, {17, 1, 55}, {}},
        {"Photos", 53, {16, 1, 52}, {}},
        // 17 and 16 must fit on one line; two lines from 15 down.
        {"Holiday photos", 100, {15, 2, 57}, {15}},
        // A word wider than the room skips the size without a wrapped trial.
        {"Supercalifragilistic x", 120, {11, 2, 114}, {11}},
        // No space: never two lines by measurement.
        {"Holidayphotos1", 60, {9, 2, 60}, {}},
        {"Photos", 10, {9, 2, 40}, {}},
        {"Photos", INFINITY, {9, 2, 40}, {}},  // keyed and fitted as 0
    };
    for (const Case& c : cases) {
        FixedTitleMeasure m;
        EXPECT_EQ(ItemLayer::fitTitle(c.title, c.width, m.measure()), c.expected) << c.title << " " << c.width;
        EXPECT_EQ(m.wrappedSizes, c.wrappedAt) << c.title;
    }
}

TEST(TitleFittingTest, InTheSystemFont) {
    const QFontMetricsF metrics(ItemLayer::systemFont(17, QFont::DemiBold));
    TitleFit fit = ItemLayer::fitTitle("Photos", 300);
    EXPECT_EQ(fit, (TitleFit{17, 1, std::ceil(metrics.horizontalAdvance("Photos")) + 4}));

    fit = ItemLayer::fitTitle("Summer holiday photographs", 150);
    EXPECT_EQ(fit.lines, 2);
    EXPECT_LE(fit.size, 15);
    EXPECT_LE(fit.width, 150);

    const std::size_t before = ItemLayer::titleFits().count();
    ItemLayer::fitTitle("Cached title", 200.7);
    // Both widths are cut down to 200 in the key, so the second call must add no entry. Counting
    // from `before` leaves out fits stored earlier.
    ItemLayer::fitTitle("Cached title", 200.1);
    EXPECT_EQ(ItemLayer::titleFits().count(), before + 1);
    EXPECT_TRUE(ItemLayer::titleFits().contains("200|Cached title"));
    EXPECT_EQ(ItemLayer::titleFits().limit(), 2000u);
}

}  // namespace
}  // namespace tesselwick
