/*
 * Checks the colours a Palette derives from an Appearance, and how an Appearance is itself read
 * from a QPalette. Fixed greys, category colours and selection tints are compared as red, green,
 * blue and alpha through expectColor, while the text and accent colours must equal those of the
 * appearance. The last test runs the whole chain, from Qt's colour roles through Appearance::of to
 * the finished Palette.
 */
#include <QPalette>

#include "CanvasLayersSupport.h"

namespace tesselwick {
namespace {

using namespace testing;

TEST(PaletteTest, FixedColoursOfBothAppearances) {
    Palette dark = darkPalette(), light = lightPalette();
    EXPECT_TRUE(dark.isDark);
    EXPECT_FALSE(light.isDark);
    struct Case {
        const char* name;
        QColor Palette::*field;
        // One white value serves for red, green and blue alike, so these colours are all greys:
        // the canvas is 0.11 in each channel when dark and 0.965 when light.
        double darkWhite, darkAlpha, lightWhite, lightAlpha;
    };
    for (const Case& c : std::vector<Case>{{"canvas", &Palette::canvas, 0.11, 1, 0.965, 1},
                                           {"gridDot", &Palette::gridDot, 1, 0.1, 0, 0.11},
                                           {"card", &Palette::card, 0.18, 1, 1, 1},
                                           {"cardBorder", &Palette::cardBorder, 1, 0.1, 0, 0.1},
                                           {"thumbBackground", &Palette::thumbBackground, 0.23, 1, 0.94, 1},
                                           {"connector", &Palette::connector, 0.75, 1, 0.35, 1}}) {
        expectColor(dark.*c.field, c.darkWhite, c.darkWhite, c.darkWhite, c.darkAlpha, c.name);
        expectColor(light.*c.field, c.lightWhite, c.lightWhite, c.lightWhite, c.lightAlpha, c.name);
    }
    // The system colours come from the appearance.
    EXPECT_EQ(dark.text, darkAppearance().label);
    EXPECT_EQ(dark.secondaryText, darkAppearance().secondaryLabel);
    EXPECT_EQ(dark.accent, darkAppearance().accent);
}

TEST(PaletteTest, AnAppearanceThatIsNeitherDarkNorLightIsLight) {
    Appearance none = darkAppearance();
    // Only bestMatch changes, so the dark label colours stay in place and must not make the
    // palette dark.
    none.bestMatch = Appearance::Match::none;
    EXPECT_FALSE(Palette(none).isDark);
}

TEST(PaletteTest, CategoryColours) {
    Palette dark = darkPalette(), light = lightPalette();
    struct Case {
        FileCategory category;
        CanvasColor color;
    };
    std::vector<Case> cases{{FileCategory::folder, CanvasColor::blue},       {FileCategory::image, CanvasColor::teal},
                            {FileCategory::video, CanvasColor::purple},      {FileCategory::audio, CanvasColor::pink},
                            {FileCategory::pdf, CanvasColor::red},           {FileCategory::document, CanvasColor::blue},
                            {FileCategory::spreadsheet, CanvasColor::green}, {FileCategory::presentation, CanvasColor::orange},
                            {FileCategory::code, CanvasColor::gray},         {FileCategory::text, CanvasColor::gray},
                            {FileCategory::archive, CanvasColor::yellow},    {FileCategory::application, CanvasColor::purple},
                            {FileCategory::other, CanvasColor::gray}};
    // A category added to kAllFileCategories stops the test here until the table has a row for it.
    ASSERT_EQ(cases.size(), kAllFileCategories.size());
    for (const Case& c : cases) {
        RGBColor rgb = canvasColorRGB(c.color);
        // Both appearances share the RGB value and differ in opacity alone, 0.55 against 0.45.
        expectColor(dark.category(c.category), rgb.red, rgb.green, rgb.blue, 0.55, text(c.category).data());
        expectColor(light.category(c.category), rgb.red, rgb.green, rgb.blue, 0.45, text(c.category).data());
    }
    EXPECT_EQ(light.category(FileCategory::folder), light.category(FileCategory::document));
    EXPECT_EQ(light.category(FileCategory::code), light.category(FileCategory::other));
}

TEST(PaletteTest, SelectionTintsLightenTowardsWhite) {
    // The tint moves each channel by a fixed share of its distance to white: red starts at 0.42
    // and gains 0.28 of the remaining 0.58, giving 0.5824. The rounded figures that follow match
    // only within expectColor's tolerance.
    expectColor(darkPalette().selectionTint(std::nullopt), 0.42 + 0.28 * 0.58, 0.44 + 0.28 * 0.56, 0.95 + 0.28 * 0.05, 1);
    expectColor(darkPalette().selectionTint(std::nullopt), 0.58, 0.60, 0.96, 1);
    // The light palette moves further, by 0.38: red goes from 0.62 to 0.7644.
    expectColor(lightPalette().selectionTint(CanvasColor::gray), 0.62 + 0.38 * 0.38, 0.63 + 0.38 * 0.37,
                0.66 + 0.38 * 0.34, 1);
    expectColor(lightPalette().selectionTint(CanvasColor::gray), 0.76, 0.77, 0.79, 1);
}

TEST(AppearanceTest, OfAPaletteReadsItsBrightnessAndRoles) {
    Appearance light = Appearance::light();
    EXPECT_EQ(light.bestMatch, Appearance::Match::light);

    // QPalette takes the button colour first, then the window colour. Each role set below has its
    // own value, so reading the wrong role shows up.
    QPalette dark(QColor(30, 30, 30), QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
    dark.setColor(QPalette::PlaceholderText, QColor(120, 120, 120));
    dark.setColor(QPalette::Highlight, QColor(10, 100, 200));
    Appearance a = Appearance::of(dark);
    EXPECT_EQ(a.bestMatch, Appearance::Match::dark);
    EXPECT_EQ(a.label, QColor(240, 240, 240));
    EXPECT_EQ(a.secondaryLabel, QColor(120, 120, 120));
    EXPECT_EQ(a.accent, QColor(10, 100, 200));
    EXPECT_EQ(a.white, QColor(255, 255, 255));
    EXPECT_TRUE(Palette(a).isDark);
    expectColor(Palette(a).card, 0.18, 0.18, 0.18, 1);
}

}  // namespace
}  // namespace tesselwick
