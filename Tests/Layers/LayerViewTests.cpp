#include <QPixmap>

#include "Canvas/Layers/BasicAnimation.h"
#include "Canvas/Layers/LayerView.h"
#include "LayerTestSupport.h"

namespace tesselwick::testing {
namespace {

class LayerViewTests : public LayerTest {};

TEST_F(LayerViewTests, PaintsItsTreeAtTheDevicePixelRatio) {
    LayerView view;
    view.resize(200, 100);
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    auto card = Layer::make();
    card->setFrame({10, 10, 50, 50});
    card->setBackgroundColor(LayerColor::rgb(1, 0, 0));
    view.rootLayer()->addSublayer(card);
    LayerTransaction::commit();
    QImage image = view.grab().toImage();
    EXPECT_EQ(view.rootLayer()->bounds(), (Rect{0, 0, 200, 100}));
    double ratio = view.devicePixelRatioF();
    EXPECT_EQ(image.pixelColor(static_cast<int>(30 * ratio), static_cast<int>(30 * ratio)), QColor(Qt::red));
    EXPECT_FALSE(view.isAnimating());

    card->setOpacity(0.5);  // animates implicitly
    view.grab();
    EXPECT_TRUE(view.isAnimating());
    loop.advance(1);
    view.grab();
    EXPECT_FALSE(view.isAnimating());
}

TEST_F(LayerViewTests, DisplayLinksFireWhileUnpausedWithTheirTarget) {
    LayerView view;
    int calls = 0;
    double target = 0;
    auto link = view.makeDisplayLink([&](DisplayLink& l) {
        ++calls;
        target = l.targetTimestamp();
    });
    loop.advance(2);
    view.stepFrame();
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(target, 2 + LayerView::kFrameInterval);
    link->setPaused(true);
    view.stepFrame();
    EXPECT_EQ(calls, 1);
    link->setPaused(false);
    link.reset();  // the view holds links weakly
    view.stepFrame();
    EXPECT_EQ(calls, 1);
}

TEST_F(LayerViewTests, ACallbackMayReleaseItsViewAndLink) {
    auto view = std::make_unique<LayerView>();
    std::shared_ptr<DisplayLink> link;
    int calls = 0;
    link = view->makeDisplayLink([&](DisplayLink&) {
        ++calls;
        link.reset();
        view.reset();
    });
    auto second = view->makeDisplayLink([&](DisplayLink&) { ++calls; });
    view->stepFrame();
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tesselwick::testing
