#include <QFontMetricsF>

#include "CanvasLayersSupport.h"

namespace tesselwick {
namespace {

using Fitted = ItemLayer::FittedName;

// Every character 10 wide, the ellipsis 5.
double fixedAdvance(const QString& s) {
    double w = 0;
    // Counts UTF-16 units, so a character made of a surrogate pair would measure 20.
    for (QChar c : s) w += c == QChar(0x2026) ? 5 : 10;
    return w;
}

TEST(NameFittingTest, FixedAdvanceCases) {
    struct Case {
        const char* name;
        double width;
        Fitted expected;
    };
    const std::vector<Case> cases{
        {"Notes.txt", 188, {"Notes.txt", 1, 90}},  // its own width, not the room
        {"abcdefghijklmn-pqrstuvwxyz", 200, {"abcdefghijklmn-\npqrstuvwxyz", 2, 150}},
        {"abcdefg-ijklmnopqrstuvwxyz", 200, {"abcdefg-ijklmnopqrst\nuvwxyz", 2, 200}},
        {"abcdefghijklmn opqrstuvwxyz", 200, {"abcdefghijklmn\nopqrstuvwxyz", 2, 140}},
        {"abcdefghijklm_opqrstuvwxyz", 200, {"abcdefghijklm_\nopqrstuvwxyz", 2, 140}},
        {"abcdefghijklm.opqrstuvwxyz", 200, {"abcdefghijklm.\nopqrstuvwxyz", 2, 140}},
        {"abcdefghijklmnopqrstuvwxyz", 200, {"abcdefghijklmnopqrst\nuvwxyz", 2, 200}},
        {"abcde", 25, {"ab\ncde", 2, 30}},              // three characters are never shortened
        {"abcdefghij", 35, {"abc\nd\u2026ij", 2, 35}},    // one before the ellipsis, two after
        {"abcdefghij", 32, {"abc\ndefghij", 2, 70}},      // nothing fits: whole
        {"abcdef", 5, {"a\nbcdef", 2, 50}},               // a first character wider than the room
        {"", -5, {"\n", 2, 0}},                           // an empty name under a card 12 wide
    };
    for (const Case& c : cases) EXPECT_EQ(ItemLayer::fitName(c.name, c.width, fixedAdvance), c.expected) << c.name;
}

TEST(NameFittingTest, SecondLineIsShortenedInTheMiddle) {
    Fitted fitted = ItemLayer::fitName("abcdefghijklmnopqrstuvwxyz0123456789", 100, fixedAdvance);
    // Line 1 takes ten characters; line 2 keeps 9 around the ellipsis (95 ≤ 100).
    EXPECT_EQ(fitted.text, "abcdefghij\nklmn\u202656789");
    EXPECT_EQ(fitted.lines, 2);
}

TEST(NameFittingTest, KeysAndCache) {
    // Cut towards zero, not rounded down: -3.7 gives -3.
    EXPECT_EQ(ItemLayer::fitKey(188.6, "Notes.txt"), "188|Notes.txt");
    EXPECT_EQ(ItemLayer::fitKey(-3.7, "a"), "-3|a");
    EXPECT_EQ(ItemLayer::fitKey(std::nan(""), "a"), "0|a");
    EXPECT_EQ(ItemLayer::fitKey(INFINITY, "a"), "0|a");
    // Too large for a 64-bit integer, so held at 2^63 - 1024, the largest double that fits one.
    EXPECT_EQ(ItemLayer::fitKey(1e300, "a"), "9223372036854774784|a");

    // The cache outlives a single call, so the count is compared with its earlier value; this name
    // must not have been fitted at 188 before.
    const std::size_t before = ItemLayer::nameCache().count();
    Fitted first = ItemLayer::fitName("Cache key check.txt", 188.2);
    Fitted second = ItemLayer::fitName("Cache key check.txt", 188.9);
    EXPECT_EQ(first, second);
    EXPECT_EQ(ItemLayer::nameCache().count(), before + 1);
    EXPECT_TRUE(ItemLayer::nameCache().contains("188|Cache key check.txt"));
    EXPECT_EQ(ItemLayer::nameCache().limit(), 20000u);
    // A width that is no number is fitted as 0.
    EXPECT_EQ(ItemLayer::fitName("ab", std::nan(""), fixedAdvance), ItemLayer::fitName("ab", 0, fixedAdvance));
}

TEST(NameFittingTest, InTheNameFont) {
    const QFontMetricsF metrics(ItemLayer::nameFont());
    EXPECT_EQ(ItemLayer::nameFont().family(), "DejaVu Sans");
    EXPECT_EQ(ItemLayer::nameFont().pixelSize(), 12);
    Fitted shortName = ItemLayer::fitName("Notes.txt", 188);
    // The reported width is the font's advance rounded up to a whole number.
    EXPECT_EQ(shortName, (Fitted{"Notes.txt", 1, std::ceil(metrics.horizontalAdvance("Notes.txt"))}));

    Fitted longName = ItemLayer::fitName("Quarterly budget overview for the northern and western regions of the company.xlsx", 188);
    ASSERT_EQ(longName.lines, 2);
    const QString text = QString::fromStdString(longName.text);
    const QStringList lines = text.split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(".xlsx"));  // shortened in the middle, the extension kept
    EXPECT_TRUE(lines[1].contains(QChar(0x2026)));
    for (const QString& line : lines) EXPECT_LE(std::ceil(metrics.horizontalAdvance(line)), 188) << line.toStdString();
}

TEST(NameFittingTest, ClustersAreNeverSplit) {
    struct Case {
        QString cluster;
    };
    for (const Case& c : std::vector<Case>{{QString::fromUtf8("e\u0301")},
                                           {QString::fromUtf8("\U0001F469\u200D\U0001F469\u200D\U0001F467")},
                                           {QString::fromUtf8("\U0001F1E9\U0001F1EA")}}) {
        const QString name = c.cluster.repeated(40);
        Fitted fitted = ItemLayer::fitName(name.toStdString(), 100);
        ASSERT_EQ(fitted.lines, 2);
        for (const QString& line : QString::fromStdString(fitted.text).split('\n')) {
            QString rest = line;
            rest.remove(QChar(0x2026));
            // Sizes are in UTF-16 units: 2, 8 and 4 for the three clusters. This check must come
            // first, as the next one's remove changes rest in place. That one finds halves that
            // add up to a full size, such as half a flag at each end of a line.
            EXPECT_EQ(rest.size() % c.cluster.size(), 0) << line.toStdString();
            EXPECT_EQ(rest.remove(c.cluster), QString()) << line.toStdString();
        }
    }
}

}  // namespace
}  // namespace tesselwick
