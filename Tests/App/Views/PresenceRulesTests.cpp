/*
 * Tests the functions that decide what the window shows and how it words it, mostly with tables of
 * inputs and expected results and without opening a window. The presence rules come first: when
 * panels appear, which status wins, and how zoom and progress are clamped. After them come the
 * texts of shortcuts and the escaping of names. The last tests cover the spring that times
 * animations, and the font sizes and text colours.
 */
#include <gtest/gtest.h>

#include <QPalette>

#include <cmath>
#include <limits>

#include "Persistence/BoardRecord.h"
#include "Views/DataText.h"
#include "Views/PresenceRules.h"
#include "Views/ShortcutText.h"
#include "Views/WindowTexts.h"
#include "Views/ViewStyle.h"

namespace tesselwick::testing {

using namespace PresenceRules;

TEST(PresenceRulesTest, TheSearchPanelShowsForTextFilterSimilarOrScope) {
    struct Case {
        std::string text;
        bool filter, similar, scoped, shows;
    };
    // Spaces and tabs alone do not open the panel, but a newline does. Any one of filter, similar
    // and scope is enough without text.
    const Case cases[] = {
        {"", false, false, false, false},        {"   ", false, false, false, false},
        {"\t \t", false, false, false, false},   {"a", false, false, false, true},
        {"\n", false, false, false, true},       {"  x  ", false, false, false, true},
        {"", true, false, false, true},          {"", false, true, false, true},
        {"", false, false, true, true},          {" ", true, true, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(showsSearchPanel(c.text, c.filter, c.similar, c.scoped), c.shows) << "'" << c.text << "'";
}

TEST(PresenceRulesTest, ReturnTakesTheFirstNameThenContentThenMeaningMatch) {
    const UUID a = UUID::random(), b = UUID::random(), c = UUID::random(), d = UUID::random();
    struct Case {
        std::vector<UUID> names, contents, related;
        std::optional<UUID> target;
    };
    // The first list that is not empty gives its first entry: with no names and contents {c, b},
    // the target is c, and d is never reached. Three empty lists give no target.
    const Case cases[] = {
        {{a, b}, {c}, {d}, a},
        {{}, {c, b}, {d}, c},
        {{}, {}, {d, a}, d},
        {{}, {}, {}, std::nullopt},
    };
    // Inside this loop c is the case and hides the UUID of the same name, which the table has
    // already copied.
    for (const Case& c : cases) EXPECT_EQ(searchSubmitTarget(c.names, c.contents, c.related), c.target);
}

TEST(PresenceRulesTest, TheEmptyBoardInvitationNeedsNoCardsAndNoFolders) {
    BoardRecord none;
    BoardRecord withFolder;
    withFolder.sources.push_back(SourceFolder{});
    // Both conditions have to hold: a single source folder, even a default one, is enough to hide
    // the invitation.
    EXPECT_TRUE(showsEmptyBoard(true, none));
    EXPECT_FALSE(showsEmptyBoard(true, withFolder));
    EXPECT_FALSE(showsEmptyBoard(false, none));
}

TEST(PresenceRulesTest, TheScanStatusComesBeforeIndexing) {
    EXPECT_EQ(statusText("Reading…", "Indexing…"), "Reading…");
    EXPECT_EQ(statusText(std::nullopt, "Indexing…"), "Indexing…");
    EXPECT_EQ(statusText(std::nullopt, std::nullopt), std::nullopt);
}

TEST(PresenceRulesTest, DetailByOpenBoardThenStoreError) {
    // An open board wins even when there is a store error as well; the error only matters when no
    // board is open.
    EXPECT_EQ(detail(true, true), Detail::board);
    EXPECT_EQ(detail(false, false), Detail::empty);
    EXPECT_EQ(detail(false, true), Detail::error);
}

TEST(PresenceRulesTest, InboxTexts) {
    EXPECT_EQ(inboxText(1), "1 new file in the Inbox");
    EXPECT_EQ(inboxText(2), "2 new files in the Inbox");
    EXPECT_EQ(inboxText(3), "3 new files in the Inbox");
}

TEST(PresenceRulesTest, ZoomPercentRoundsAClampedZoom) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The zoom is held between 0.02 and 8 before it is turned into a percentage, so 0.005 reads 2%
    // and 50 reads 800%. Halves round up: 0.125 is 12.5 and reads 13%. A NaN falls back to 100%,
    // while a negative zoom goes to the lower limit.
    const std::pair<double, const char*> cases[] = {
        {1, "100%"}, {0.125, "13%"}, {0.994, "99%"}, {0.37, "37%"}, {0.005, "2%"}, {8, "800%"}, {50, "800%"},
        {1.006, "101%"}, {nan, "100%"}, {-3, "2%"},
    };
    for (auto [zoom, text] : cases) EXPECT_EQ(zoomPercent(zoom), text) << zoom;
}

TEST(PresenceRulesTest, ZoomingAboutTheCentreKeepsThePointUnderItAndClamps) {
    const Camera camera(Point{100, 50}, 0.5);
    const Point centre{640, 400};
    auto in = zoomedAboutCentre(camera, centre, 1.25);
    ASSERT_TRUE(in);
    // The factor multiplies the current zoom, 0.5 * 1.25 = 0.625, and the camera moves so that the
    // world point under the centre stays there.
    EXPECT_DOUBLE_EQ(in->zoom, 0.625);
    const Point before = camera.toWorld(centre), after = in->toWorld(centre);
    EXPECT_NEAR(before.x, after.x, 1e-9);
    EXPECT_NEAR(before.y, after.y, 1e-9);
    // 0.021 * 0.8 would be 0.0168 and stops at 0.02; 7.9 * 1.25 on the next line would be 9.875
    // and stops at 8.
    EXPECT_DOUBLE_EQ(zoomedAboutCentre(Camera(Point{}, 0.021), centre, 0.8)->zoom, 0.02);
    EXPECT_DOUBLE_EQ(zoomedAboutCentre(Camera(Point{}, 7.9), centre, 1.25)->zoom, 8);
    const double inf = std::numeric_limits<double>::infinity();
    // A zero or infinite factor, or a centre that is not finite, gives no camera at all instead of
    // a clamped one.
    EXPECT_FALSE(zoomedAboutCentre(camera, centre, 0));
    EXPECT_FALSE(zoomedAboutCentre(camera, centre, inf));
    EXPECT_FALSE(zoomedAboutCentre(camera, Point{inf, 0}, 2));
}

TEST(PresenceRulesTest, ProgressIsClampedBeforeItBecomesAnInteger) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Converting a NaN or a double outside the range of int is undefined in C++, so the clamp has
    // to come before the conversion. NaN counts as no progress, and the infinities go to the two
    // ends.
    const std::pair<double, int> cases[] = {{0.5, 500}, {0, 0}, {1, 1000}, {-2, 0}, {7, 1000}, {nan, 0}, {inf, 1000},
                                            {-inf, 0}, {1e300, 1000}};
    for (auto [progress, value] : cases) EXPECT_EQ(progressValue(progress, 1000), value) << progress;
}

TEST(PresenceRulesTest, ABlankNameCannotBeStored) {
    // Here a newline counts as blank, unlike in the search text, and so do the Unicode line
    // separator and the no-break space. Blanks around a real name do not prevent the rename.
    for (const char* blank : {"", " ", "\t", "\n", " \r\n\t ", "\u2028", "\u00a0"}) EXPECT_FALSE(mayRename(blank)) << blank;
    for (const char* name : {"a", " Plans ", "\nx\n"}) EXPECT_TRUE(mayRename(name)) << name;
}

TEST(PresenceRulesTest, EveryToolHasItsHelpText) {
    const std::pair<CanvasTool, const char*> cases[] = {
        {CanvasTool::select, "Select (V)"}, {CanvasTool::hand, "Hand (H)"},       {CanvasTool::lasso, "Lasso (L)"},
        {CanvasTool::region, "Region (R)"}, {CanvasTool::note, "Sticky Note (N)"}, {CanvasTool::text, "Text (T)"},
        {CanvasTool::connector, "Connector (C)"},
    };
    for (auto [tool, help] : cases) EXPECT_EQ(toolHelp(tool), help);
}

TEST(ShortcutTextTest, WindowShortcutsReadAsTheDesktopWritesThem) {
    using namespace WindowTexts;
    const std::pair<const char*, const char*> cases[] = {
        {kSortWithAIKeys, "Ctrl+Shift+I"}, {kHistoryKeys, "Ctrl+Alt+Z"}, {kZoomOutKeys, "Ctrl+-"},
        {kZoomInKeys, "Ctrl+="},           {kActualSizeKeys, "Ctrl+1"},  {kZoomToFitKeys, "Ctrl+0"},
        {kGoToBoardKeys, "Ctrl+K"},        {kOrganizeByMapKeys, "Ctrl+Shift+M"},
    };
    for (auto [keys, text] : cases) EXPECT_EQ(shortcutText(keys), text) << keys;
    EXPECT_EQ(withShortcut("Zoom Out", kZoomOutKeys), "Zoom Out (Ctrl+-)");
}

TEST(DataTextTest, NamesShowAsDataOnOneLine) {
    // Each line break character becomes one space, so "\r\n" leaves two.
    EXPECT_EQ(DataText::singleLine("two\nlines\r\nhere\u2028too"), "two lines  here too");
    // Qt takes a single & in an action's text as the mark of a mnemonic, so it is doubled to show
    // as itself.
    EXPECT_EQ(DataText::actionTitle("Tom & Jerry\n"), "Tom && Jerry ");
    EXPECT_EQ(DataText::windowTitle("Plan [*] B"), "Plan [*][*] B");
}

TEST(ViewStyleTest, ASpringStartsAtZeroSettlesAtOneAndOvershootsOnlyWhenUnderdamped) {
    const ViewStyle::Spring spring{0.5, 0.85};
    // The envelope e^(-0.85 * 2π / 0.5 * t) falls to 0.001 at t ≈ 0.647, which is the duration the
    // last check expects.
    EXPECT_DOUBLE_EQ(spring.value(0), 0);
    EXPECT_NEAR(spring.value(spring.duration()), 1, 0.002);
    double peak = 0;
    // Samples the curve in small steps to find its highest point. With damping 0.85 the overshoot
    // is about 0.6 %, so the peak lies above 1 but well below 1.02.
    for (double t = 0; t < spring.duration(); t += 0.005) peak = std::max(peak, spring.value(t));
    EXPECT_GT(peak, 1);
    EXPECT_LT(peak, 1.02);
    // With damping 1 the spring approaches its end without passing it, so no sample may exceed 1.
    const ViewStyle::Spring critical{0.5, 1};
    for (double t = 0; t < critical.duration(); t += 0.005) EXPECT_LE(critical.value(t), 1);
    // Done when the envelope is under 0.1 %.
    EXPECT_NEAR(std::exp(-0.85 * 2 * M_PI / 0.5 * spring.duration()), 0.001, 1e-9);
}

TEST(ViewStyleTest, TextStylesInPixels) {
    using ViewStyle::TextStyle;
    const std::pair<TextStyle, int> cases[] = {{TextStyle::title2, 17}, {TextStyle::title3, 15}, {TextStyle::headline, 13},
                                               {TextStyle::body, 13},   {TextStyle::callout, 12}, {TextStyle::caption, 10}};
    for (auto [style, pixels] : cases) EXPECT_EQ(ViewStyle::font(style).pixelSize(), pixels);
    EXPECT_EQ(ViewStyle::font(TextStyle::headline).weight(), QFont::DemiBold);
    QPalette palette;
    // An opaque black base colour means that the alpha measured below comes from the style alone.
    palette.setColor(QPalette::WindowText, Qt::black);
    EXPECT_NEAR(ViewStyle::secondary(palette).alphaF(), 0.5, 0.01);
    EXPECT_NEAR(ViewStyle::tertiary(palette).alphaF(), 0.26, 0.01);
}

}  // namespace tesselwick::testing
