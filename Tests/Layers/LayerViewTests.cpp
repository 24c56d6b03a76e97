/*
 * Drives a LayerView by three routes: grab() paints at once, stepFrame() runs the display links,
 * and the Qt event loop delivers the repaints that changes have asked for. Time moves only where a
 * test advances the fixture's loop, so animation ends and link timestamps can be stated exactly.
 * Changes that must not animate go in a transaction with actions disabled.
 */
#include <QApplication>
#include <QPixmap>
#include <functional>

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
    // Without this the changes could animate implicitly, as the opacity change below does, and
    // isAnimating() would not be false after the first paint.
    LayerTransaction::setDisableActions(true);
    auto card = Layer::make();
    card->setFrame({10, 10, 50, 50});
    card->setBackgroundColor(LayerColor::rgb(1, 0, 0));
    view.rootLayer()->addSublayer(card);
    LayerTransaction::commit();
    QImage image = view.grab().toImage();
    EXPECT_EQ(view.rootLayer()->bounds(), (Rect{0, 0, 200, 100}));
    double ratio = view.devicePixelRatioF();
    // The grabbed image is in device pixels, while the card spans 10 to 60 in view coordinates.
    // Point 30 is inside it; at a ratio of 2 that is pixel 60.
    EXPECT_EQ(image.pixelColor(static_cast<int>(30 * ratio), static_cast<int>(30 * ratio)), QColor(Qt::red));
    EXPECT_FALSE(view.isAnimating());

    card->setOpacity(0.5);  // animates implicitly
    view.grab();
    EXPECT_TRUE(view.isAnimating());
    loop.advance(1);
    // Paints at the advanced time, one second on, when the implicit animation has to be over.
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
    // The target is the time of the next frame, not the current one: the loop stands at 2, and one
    // frame interval is added.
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
    // Declared outside the callback and captured by reference, so the callback can drop the link
    // it is being called from, and the view whose stepFrame() is still running.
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
    // The second link is still held here, but its view went away during the first callback, so it
    // must not be called and the count stays at 1.
    EXPECT_EQ(calls, 1);
}

// Counts its paints.
class CountingView : public LayerView {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        LayerView::paintEvent(event);
    }
};

// Changes ask for one repaint until it comes, and a change after it asks again,
// also after the view was hidden and shown.
TEST_F(LayerViewTests, ChangesRepaintOnceUntilThePaint) {
    CountingView view;
    view.resize(100, 100);
    view.show();
    QApplication::processEvents();
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    auto card = Layer::make();
    view.rootLayer()->addSublayer(card);
    LayerTransaction::commit();
    QApplication::processEvents();
    // Showing the view may take a varying number of paints, so the steps below count from here.
    const int before = view.paints;
    ASSERT_GT(before, 0);
    struct Step {
        const char* what;
        std::function<void()> change;
        // A running total, not a count for the step alone: "nothing changed" expects 2 again
        // because it adds none.
        int paints;  // more than before
    };
    auto quietly = [](const std::function<void()>& change) {
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
        change();
        LayerTransaction::commit();
    };
    const Step steps[] = {
        {"three changes", [&] { quietly([&] {
             card->setFrame({10, 10, 30, 30});
             card->setBackgroundColor(LayerColor::rgb(1, 0, 0));
             card->setOpacity(0.5);
         }); }, 1},
        {"one more after the paint", [&] { quietly([&] { card->setPlacing({{0, 0, 30, 30}, {50, 50}, 1, 1}); }); }, 2},
        {"nothing changed", [] {}, 2},
        {"changed while hidden, then shown", [&] {
             view.hide();
             quietly([&] { card->setBackgroundColor(LayerColor::rgb(0, 0, 1)); });
             view.show();
         }, 3},
        {"a change after that", [&] { quietly([&] { card->setPosition({60, 60}); }); }, 4},
    };
    for (const Step& step : steps) {
        step.change();
        // Delivers the pending repaint, so the next step starts with none outstanding.
        QApplication::processEvents();
        EXPECT_EQ(view.paints - before, step.paints) << step.what;
    }
    double ratio = view.devicePixelRatioF();
    // The blue was set while the view was hidden, so that change must have reached the painted
    // tree. This grab comes after the counting because it can paint as well.
    EXPECT_EQ(view.grab().toImage().pixelColor(static_cast<int>(60 * ratio), static_cast<int>(60 * ratio)),
              QColor(Qt::blue));
}

}  // namespace
}  // namespace tesselwick::testing
