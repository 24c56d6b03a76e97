/*
 * Fits a card's name into at most two lines, cutting out the middle of the second when it is still
 * too wide. One fitName overload looks in the cache and measures with nameFont; on a miss it
 * passes the work to the other, which takes the measure as a function. Cuts are made between
 * graphemes, so a character built from several code units is not split.
 */
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <vector>

#include "Canvas/ItemLayer.h"
#include "Foundation/Numeric.h"

namespace tesselwick {

namespace {

// Where each user-perceived character ends, as offsets into the text.
std::vector<int> graphemeEnds(const QString& text) {
    std::vector<int> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary())
        if (at > 0) ends.push_back(static_cast<int>(at));
    return ends;
}

// The text of the first `count` characters; counts beyond the ends are clamped.
QString firstCharacters(const QString& text, const std::vector<int>& ends, int count) {
    count = std::clamp(count, 0, static_cast<int>(ends.size()));
    return count == 0 ? QString() : text.left(ends[count - 1]);
}

QString lastCharacters(const QString& text, const std::vector<int>& ends, int count) {
    const int n = static_cast<int>(ends.size());
    count = std::clamp(count, 0, n);
    // The last characters start where the one before them ends: with n = 5 and count = 2 that is
    // ends[2]. Taking all of them starts at 0, as no earlier end exists.
    return count == 0 ? QString() : text.mid(n - count == 0 ? 0 : ends[n - count - 1]);
}

bool isSeparator(const QString& character) {
    return character == QLatin1String(" ") || character == QLatin1String("-") || character == QLatin1String("_") ||
           character == QLatin1String(".");
}

// Spaces and tabs only: a line break stays.
QString trimmedLine(const QString& line) {
    qsizetype start = 0, end = line.size();
    auto blank = [&](qsizetype i) { return line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t'); };
    while (start < end && blank(start)) ++start;
    while (end > start && blank(end - 1)) --end;
    return line.mid(start, end - start);
}

}  // namespace

const QFont& ItemLayer::nameFont() {
    static const QFont font = systemFont(12, QFont::Normal);
    return font;
}

LRUCache<ItemLayer::FittedName>& ItemLayer::nameCache() {
    static LRUCache<FittedName> cache(20000);
    return cache;
}

std::string ItemLayer::fitKey(double width, std::string_view text) {
    const std::int64_t whole = std::isfinite(width) ? clampToInt64(width) : 0;
    std::string key = std::to_string(whole);
    // The first bar always ends the number, so a bar inside the text cannot make two different
    // pairs share a key.
    key += '|';
    key += text;
    return key;
}

ItemLayer::FittedName ItemLayer::fitName(std::string_view text, double width) {
    const std::string key = fitKey(width, text);
    if (const FittedName* hit = nameCache().find(key)) return *hit;
    static const QFontMetricsF metrics(nameFont());
    FittedName fitted = fitName(text, width, [](const QString& s) { return metrics.horizontalAdvance(s); });
    nameCache().insert(key, fitted);
    return fitted;
}

ItemLayer::FittedName ItemLayer::fitName(std::string_view text, double width, const NameMeasure& measure) {
    if (!std::isfinite(width)) width = 0;
    auto rounded = [&](const QString& s) { return std::ceil(measure(s)); };
    const QString name = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const double whole = rounded(name);
    if (whole <= width) return {std::string(text), 1, whole};

    const std::vector<int> ends = graphemeEnds(name);
    const int n = static_cast<int>(ends.size());
    // Starts at 1, so the first line gets a character even when the width is too small for it.
    int t = 1;
    while (t < n && rounded(firstCharacters(name, ends, t + 1)) <= width) ++t;

    int firstCount = t;
    for (int i = std::min(t, n); i >= 1; --i) {
        const int start = i == 1 ? 0 : ends[i - 2];
        if (!isSeparator(name.mid(start, ends[i - 1] - start))) continue;
        // Breaks after the nearest separator, unless that leaves the first line too short. For
        // "annual report" with t = 8 the space is character 7, and 6 > 4, so the lines are
        // "annual" and "report". An earlier separator would give a still shorter line, so the
        // search ends here.
        if (i - 1 > t / 2) firstCount = i;
        break;
    }
    const QString head = firstCharacters(name, ends, firstCount);
    const QString line1 = trimmedLine(head);
    // Skips the untrimmed head, so blanks trimmed from the first line are not carried into the
    // second.
    QString line2 = trimmedLine(name.mid(head.size()));

    if (rounded(line2) > width) {
        const std::vector<int> ends2 = graphemeEnds(line2);
        const int m = static_cast<int>(ends2.size());
        // Here k is how many characters stay around the ellipsis, the end getting the extra one: k
        // = 5 keeps 2 and 3. If nothing down to k = 3 fits, or the line has fewer than four
        // characters, it stays whole.
        for (int k = m - 1; m >= 4 && k >= 3; --k) {
            QString candidate = firstCharacters(line2, ends2, k / 2) + QChar(0x2026) +
                                lastCharacters(line2, ends2, (k + 1) / 2);
            if (rounded(candidate) <= width) {
                line2 = candidate;
                break;
            }
        }
    }
    return {(line1 + QLatin1Char('\n') + line2).toStdString(), 2, std::max(rounded(line1), rounded(line2))};
}

}  // namespace tesselwick
