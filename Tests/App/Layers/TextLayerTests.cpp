/*
 * Tests how TextLayer turns a string into an image, and when it keeps that image. A helper builds
 * a fresh layer for each picture, so that results can be compared by their pixels; the last test
 * instead holds on to one layer per case and watches whether its image is replaced. Layers are set
 * up inside a transaction with actions disabled.
 */
#include <functional>

#include "LayerTestSupport.h"
#include "Layers/TextLayer.h"

namespace tesselwick::testing {
namespace {

class TextLayerTests : public LayerTest {
protected:
    QImage textImage(const std::string& text, Size size, bool wrapped, TextLayer::TruncationMode mode) {
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
        auto layer = TextLayer::make();
        layer->setBounds({0, 0, size.width, size.height});
        // Two pixels to a unit: bounds of 80 by 20 give an image of 160 by 40, which the size
        // check in the truncation test relies on.
        layer->setContentsScale(2);
        layer->setFontSize(14);
        layer->setForegroundColor(LayerColor::rgb(0, 0, 0));
        layer->setWrapped(wrapped);
        layer->setTruncationMode(mode);
        layer->setString(text);
        LayerTransaction::commit();
        return layer->textImage();
    }
};

using Mode = TextLayer::TruncationMode;

TEST_F(TextLayerTests, TruncationChangesOnlyTextThatDoesNotFit) {
    const std::string longName = "A rather long file name that cannot fit.txt";
    struct Case {
        bool wrapped;
        Size size;
    };
    for (Case c : {Case{false, {80, 20}}, Case{true, {80, 40}}}) {
        QImage none = textImage(longName, c.size, c.wrapped, Mode::none);
        QImage end = textImage(longName, c.size, c.wrapped, Mode::end);
        QImage middle = textImage(longName, c.size, c.wrapped, Mode::middle);
        EXPECT_EQ(none.size(), QSize(160, static_cast<int>(c.size.height * 2)));
        EXPECT_NE(none, end) << c.wrapped;
        // End and middle truncation must differ for a single line; for wrapped text the test
        // requires only that end truncation changes the picture.
        if (!c.wrapped) {
            EXPECT_NE(end, middle);
        }
    }
    for (bool wrapped : {false, true}) {
        // At 200 units the word fits, so a truncation mode must not alter a single pixel.
        QImage none = textImage("Short", {200, 40}, wrapped, Mode::none);
        EXPECT_EQ(textImage("Short", {200, 40}, wrapped, Mode::end), none);
        EXPECT_EQ(textImage("Short", {200, 40}, wrapped, Mode::middle), none);
    }
}

TEST_F(TextLayerTests, NothingToDrawMakesNoImage) {
    EXPECT_TRUE(textImage("", {100, 20}, false, Mode::none).isNull());
    EXPECT_TRUE(textImage("Name", {0, 20}, false, Mode::none).isNull());
    EXPECT_TRUE(textImage("Name", {std::nan(""), 20}, false, Mode::none).isNull());
    // At scale 2 this width would be 2e12 pixels, more than an int holds, so it has to be capped
    // before an image is made.
    QImage huge = textImage("Name", {1e12, 20}, false, Mode::none);
    EXPECT_LE(huge.width(), 8192);
}

// A header laid out again every step sets its text's looks to what they are:
// the image stays; any real change draws it anew.
TEST_F(TextLayerTests, SettingTheSameLooksKeepsTheImage) {
    struct Case {
        const char* what;
        std::function<void(TextLayer&)> same, changed;
    };
    const Case cases[] = {
        {"font family", [](TextLayer& t) { t.setFontFamily("DejaVu Sans"); },
         [](TextLayer& t) { t.setFontFamily("DejaVu Serif"); }},
        {"font weight", [](TextLayer& t) { t.setFontWeight(400); }, [](TextLayer& t) { t.setFontWeight(700); }},
        {"font size", [](TextLayer& t) { t.setFontSize(14); }, [](TextLayer& t) { t.setFontSize(16); }},
        {"colour", [](TextLayer& t) { t.setForegroundColor(LayerColor::rgb(0, 0, 0)); },
         [](TextLayer& t) { t.setForegroundColor(LayerColor::rgb(1, 0, 0)); }},
        {"alignment", [](TextLayer& t) { t.setAlignmentMode(TextLayer::AlignmentMode::natural); },
         [](TextLayer& t) { t.setAlignmentMode(TextLayer::AlignmentMode::right); }},
        {"wrapping", [](TextLayer& t) { t.setWrapped(false); }, [](TextLayer& t) { t.setWrapped(true); }},
        {"truncation", [](TextLayer& t) { t.setTruncationMode(Mode::none); },
         [](TextLayer& t) { t.setTruncationMode(Mode::end); }},
    };
    for (const Case& c : cases) {
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
        auto layer = TextLayer::make();
        // Family, weight, alignment, wrapping and truncation are left unset here, so the unchanged
        // setters for them must name what a fresh layer already uses. The bounds are too narrow
        // for the string; if it fitted, truncation would change nothing.
        layer->setBounds({0, 0, 60, 40});
        layer->setFontSize(14);
        layer->setForegroundColor(LayerColor::rgb(0, 0, 0));
        layer->setString("A name too long for one line");
        // A copy of a QImage keeps its cacheKey, so an equal key later means that the image was
        // not drawn again.
        const QImage before = layer->textImage();
        c.same(*layer);
        EXPECT_EQ(layer->textImage().cacheKey(), before.cacheKey()) << c.what << ": drawn again unchanged";
        c.changed(*layer);
        EXPECT_NE(layer->textImage().cacheKey(), before.cacheKey()) << c.what << ": kept though changed";
        // A new key shows only that drawing took place; the pixels must differ too, or the new
        // value had no effect.
        EXPECT_NE(layer->textImage(), before) << c.what;
        LayerTransaction::commit();
    }
}

}  // namespace
}  // namespace tesselwick::testing
