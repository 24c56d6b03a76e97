/*
 * Checks which property changes on an item layer turn into animations. A card is built and bound
 * with animation switched off, then changed in many ways inside one transaction, and the animation
 * keys of its whole layer tree are gathered as text. The switch is a static flag shared by the
 * item layers, so the fixture turns it off again after each test.
 */
#include "CanvasLayersSupport.h"
#include "Layers/LayerTransaction.h"

namespace tesselwick {
namespace {

using namespace testing;

// Every key of the tree that got an animation.
std::vector<std::string> animatedKeys(const Layer& layer, const std::string& path = "item") {
    // A layer's own keys come before those of its children; a move of the root's second child
    // reads "item/1:position".
    std::vector<std::string> keys;
    for (const std::string& key : layer.animationKeys()) keys.push_back(path + ":" + key);
    int i = 0;
    for (const auto& sublayer : layer.sublayers()) {
        auto more = animatedKeys(*sublayer, path + "/" + std::to_string(i++));
        keys.insert(keys.end(), more.begin(), more.end());
    }
    return keys;
}

class ItemLayerActionTest : public LayerTest {
protected:
    void TearDown() override {
        ItemLayer::allowsAnimation = false;
        LayerTest::TearDown();
    }
    // Moves, resizes and restyles a bound card inside a 0.6 s transaction.
    std::vector<std::string> changeInTransaction(bool allowed) {
        // Off while the card is made and bound, so the keys returned come only from the
        // transaction.
        ItemLayer::allowsAnimation = false;
        auto layer = ItemLayer::make(ItemKind::file);
        bindCard(*layer, fileItem(Rect(0, 0, 200, 214)), fileInfo("a.pdf", FileCategory::pdf), lightPalette());
        ItemLayer::allowsAnimation = allowed;
        LayerTransaction::begin();
        LayerTransaction::setAnimationDuration(0.6);
        // The origin moves and the height grows from 214 to 300, so position and bounds both
        // change.
        layer->setFrame(Rect(100, 50, 200, 300));
        layer->setOpacity(0.5);
        layer->setZPosition(3);
        layer->setBackgroundColor(LayerColor::rgb(1, 0, 0));
        layer->isSelected = true;
        layer->applySelection(darkPalette());
        layer->applyZoom(0.5);
        LayerTransaction::commit();
        return animatedKeys(*layer);
    }
};

TEST_F(ItemLayerActionTest, OnlyMovesAndResizesAnimateAndOnlyWhenAllowed) {
    std::vector<std::string> keys = changeInTransaction(true);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"item:bounds", "item:position"}));
    EXPECT_EQ(changeInTransaction(false), std::vector<std::string>{});
    EXPECT_TRUE(ItemLayer::make(ItemKind::note)->action("position") == nullptr);
}

}  // namespace
}  // namespace tesselwick
