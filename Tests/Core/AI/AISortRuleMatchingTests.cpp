/*
 * Exercises the matching of one sort rule against one file, and the case folding that name
 * matching depends on. The helpers build a rule and a file from a few values, and tables pair them
 * with the expected answer. Folding follows the process-wide ICU default locale, so a test that
 * changes the locale does so through a scoped guard that puts the old one back.
 */
#include <gtest/gtest.h>

#include <unicode/locid.h>

#include "AI/AISortRule.h"
#include "Files/FileInfo.h"
#include "Foundation/CaseFolding.h"

using namespace tesselwick;

namespace {

using Match = AISortRule::Match;

AISortRule rule(Match match, std::string value) {
    AISortRule result;
    result.id = UUID::random();
    result.match = match;
    result.value = std::move(value);
    return result;
}

// Derives the name from the path, so a case states just the path. The path itself keeps its
// trailing slash, which lets the folder cases test how the matcher treats it.
FileInfo file(std::string path, FileCategory category = FileCategory::other) {
    FileInfo info;
    info.path = path;
    // The search starts before the last character to skip a trailing slash:
    // "/Users/a/Desktop/Projects/" gives "Projects/", and the slash is then popped. With no slash
    // at all, npos + 1 wraps to 0 and the whole path becomes the name.
    const std::size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    info.name = path.substr(slash + 1);
    if (info.name.ends_with('/')) info.name.pop_back();
    info.category = category;
    return info;
}

// Resets the process's default locale when a test changes it.
struct DefaultLocale {
    // Initialised before the constructor body runs, so it holds the locale from before the change.
    icu::Locale saved = icu::Locale::getDefault();
    explicit DefaultLocale(const char* id) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(id), status);
    }
    // Runs on early exit from a test as well, so later tests don't inherit a Turkic locale.
    ~DefaultLocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(saved, status);
    }
};

}  // namespace

TEST(AISortRuleMatchingTest, Matches) {
    const struct {
        Match match;
        const char* value;
        FileInfo info;
        bool expected;
        const char* why;
    } cases[] = {
        {Match::fileType, "pdf", file("/a/x.pdf", FileCategory::pdf), true, "the category's stored text"},
        {Match::fileType, "PDF", file("/a/x.pdf", FileCategory::pdf), false, "fileType is case-sensitive"},
        {Match::fileType, "Image", file("/a/x.png", FileCategory::image), false, "fileType is case-sensitive"},
        {Match::fileType, " pdf\n", file("/a/x.pdf", FileCategory::pdf), true, "the value is trimmed"},
        {Match::fileType, "pd", file("/a/x.pdf", FileCategory::pdf), false, "fileType is no containment"},
        {Match::nameContains, "invoice", file("/a/2024 Invoice.pdf"), true, "containment ignoring case"},
        {Match::nameContains, "   ", file("/a/   .txt"), false, "a value of spaces matches nothing"},
        {Match::nameContains, "", file("/a/x.txt"), false, "an empty value matches nothing"},
        {Match::nameContains, "\u00A0report\u2028", file("/a/Report.txt"), true, "Unicode white space trimmed"},
        {Match::nameContains, "x", file("/x/a.pdf"), false, "nameContains looks at the name only"},
        {Match::folderContains, "Projects", file("/Users/a/Projects/x/y.txt"), true, "a folder above"},
        {Match::folderContains, "Projects", file("/Users/a/Desktop/Projects.txt"), false, "not the name"},
        {Match::folderContains, "users/A/proj", file("/Users/a/Projects/x/y.txt"), true, "the whole path"},
        {Match::folderContains, "Projects", file("/Users/a/Desktop/Projects/"), false, "trailing slash ignored"},
        {Match::folderContains, "Desktop", file("/Users/a/Desktop/Projects/"), true, "trailing slash ignored"},
        {Match::nameContains, "STRASSE", file("/a/Straße.pdf"), true, "full case folding"},
        {Match::nameContains, "été", file("/a/ÉTÉ.txt"), true, "accented capitals"},
        {Match::nameContains, "été", file("/a/e\u0301te\u0301.txt"), true, "a decomposed name"},
        {Match::nameContains, "e\u0301te\u0301", file("/a/Été.txt"), true, "a decomposed value"},
        {Match::nameContains, "e", file("/a/\u00E9.txt"), false, "only whole characters"},
        {Match::nameContains, "[a-z]*", file("/a/notes.txt"), false, "the value is no pattern"},
        {Match::nameContains, "[a-z]*", file("/a/[A-Z]*.txt"), true, "only ever looked for"},
        {Match::nameContains, "i", file("/a/\xFF\xFEI.txt"), true, "a name that is not UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(rule(c.match, c.value).matches(c.info), c.expected) << c.value << " in " << c.info.path;
    }
}

TEST(AISortRuleMatchingTest, TurkicLocalesFoldTheDottedI) {
    const AISortRule city = rule(Match::nameContains, "diyarbakır");
    const FileInfo info = file("/a/DİYARBAKIR.txt");
    {
        // The enclosing braces end this guard before the loop sets other locales.
        DefaultLocale english("en_US");
        EXPECT_FALSE(city.matches(info));
        EXPECT_TRUE(rule(Match::nameContains, "kir").matches(info));
    }
    for (const char* locale : {"tr_TR", "az_AZ"}) {
        SCOPED_TRACE(locale);
        DefaultLocale turkic(locale);
        EXPECT_TRUE(city.matches(info));
        EXPECT_FALSE(rule(Match::nameContains, "kir").matches(info));
    }
}

// Takes the Turkic choice as an argument, so no locale guard is needed. Composed and decomposed
// capitals must give the same folded text, and a byte that isn't UTF-8 becomes U+FFFD.
TEST(CaseFoldingTest, Folds) {
    const struct {
        const char* text;
        bool turkic;
        const char* expected;
    } cases[] = {
        {"Straße", false, "strasse"},
        {"ÉTÉ", false, "été"},
        {"E\u0301TE\u0301", false, "été"},
        {"I", false, "i"},
        {"\u0130", false, "i\u0307"},
        {"I", true, "\u0131"},
        {"\u0130", true, "i"},
        {"\xFF", false, "\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(caseFolded(c.text, c.turkic), c.expected);
    }
}
