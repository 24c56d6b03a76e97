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
        if (!c.wrapped) {
            EXPECT_NE(end, middle);
        }
    }
    for (bool wrapped : {false, true}) {
        QImage none = textImage("Short", {200, 40}, wrapped, Mode::none);
        EXPECT_EQ(textImage("Short", {200, 40}, wrapped, Mode::end), none);
        EXPECT_EQ(textImage("Short", {200, 40}, wrapped, Mode::middle), none);
    }
}

TEST_F(TextLayerTests, NothingToDrawMakesNoImage) {
    EXPECT_TRUE(textImage("", {100, 20}, false, Mode::none).isNull());
    EXPECT_TRUE(textImage("Name", {0, 20}, false, Mode::none).isNull());
    EXPECT_TRUE(textImage("Name", {std::nan(""), 20}, false, Mode::none).isNull());
    QImage huge = textImage("Name", {1e12, 20}, false, Mode::none);
    EXPECT_LE(huge.width(), 8192);
}

}  // namespace
}  // namespace tesselwick::testing
