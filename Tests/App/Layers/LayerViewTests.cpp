/*
 * Drives a real widget through painting, display links, partial repaints and frame ticking. A
 * committed layer change makes the view ask Qt for an update, but the paint comes only when the
 * test pumps events or grabs the view. Animations and links run on the virtual loop instead, so a
 * test that follows frames has to advance the loop and pump events in turn. Two subclasses of the
 * view record how many paints came and which parts they covered.
 */
#include <QApplication>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <functional>

#include "LayerTestSupport.h"
#include "Layers/BasicAnimation.h"
#include "Layers/LayerView.h"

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
    // Nothing in the test sets these bounds: the root layer takes them from the widget's size.
    EXPECT_EQ(view.rootLayer()->bounds(), (Rect{0, 0, 200, 100}));
    double ratio = view.devicePixelRatioF();
    // (30, 30) lies inside the card's 10 to 60 points. The grabbed image counts device pixels, so
    // the probe is scaled by the ratio.
    EXPECT_EQ(image.pixelColor(static_cast<int>(30 * ratio), static_cast<int>(30 * ratio)), QColor(Qt::red));
    EXPECT_FALSE(view.isAnimating());

    card->setOpacity(0.5);  // animates implicitly
    // Whether the view is animating is read after a paint, which looks at the tree at the loop's
    // time. One second later the implicit animation is over and the next paint finds nothing left
    // to run.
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
    // The target is the moment the frame is meant for, one interval past the loop's now of 2.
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
    // The callback destroys the view while its stepFrame is still on the stack. stepFrame must
    // then touch no member and must not go on to the second link, which is why calls stays at 1.
    link = view->makeDisplayLink([&](DisplayLink&) {
        ++calls;
        link.reset();
        view.reset();
    });
    // This link outlives the view, so letting go of it at the end of the test must work without
    // one.
    auto second = view->makeDisplayLink([&](DisplayLink&) { ++calls; });
    view->stepFrame();
    EXPECT_EQ(view, nullptr);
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
    // Taken once the paints of showing the window have settled, so the steps count only their own
    // repaints.
    const int before = view.paints;
    ASSERT_GT(before, 0);
    struct Step {
        const char* what;
        std::function<void()> change;
        // The count runs on from step to step, so the order matters: three changes in one
        // transaction give 1, the next change 2, and the empty step leaves it at 2.
        int paints;  // more than before
    };
    // One transaction around the whole change, with actions off, starts no implicit animation that
    // would ask for paints of its own.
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
        QApplication::processEvents();
        EXPECT_EQ(view.paints - before, step.paints) << step.what;
    }
    double ratio = view.devicePixelRatioF();
    // (60, 60) is the card's centre after the last step. The placing set its opacity back to 1, so
    // the blue given while hidden shows unmixed.
    EXPECT_EQ(view.grab().toImage().pixelColor(static_cast<int>(60 * ratio), static_cast<int>(60 * ratio)),
              QColor(Qt::blue));
}

// Says that changes below it stay within its bounds grown by 5 points.
class ReachLayer : public Layer {
public:
    // A negative inset grows the rectangle: 40 × 30 becomes 50 × 40.
    std::optional<Rect> changeReach() const override { return bounds().insetBy(-5, -5); }
};

// Keeps the parts of the view its paints covered.
class RegionView : public LayerView {
public:
    QRegion painted;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        // Regions add up until a test clears them, as one pump of events may bring more than one
        // paint.
        painted += event->region();
        LayerView::paintEvent(event);
    }
};

// Actions are switched off inside the transaction, so the setting ends with it; a setter called
// outside quietly still animates.
void quietly(const std::function<void()>& change) {
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    change();
    LayerTransaction::commit();
}

// A group at (20, 10) holding a reach layer at (30, 20, 40 × 30) in the view,
// whose tile moves; a loose card on the root.
class RepaintTests : public LayerViewTests {
protected:
    // The tree is complete before the window shows, and the paints of showing it are pumped here,
    // so a test begins with a settled view.
    void SetUp() override {
        LayerViewTests::SetUp();
        view.resize(200, 120);
        quietly([&] {
            group->setFrame({20, 10, 100, 80});
            reach->setFrame({10, 10, 40, 30});
            tile->setFrame({0, 0, 10, 10});
            tile->setBackgroundColor(LayerColor::rgb(1, 0, 0));
            loose->setFrame({150, 80, 20, 20});
            loose->setBackgroundColor(LayerColor::rgb(0, 0, 1));
            reach->addSublayer(tile);
            group->addSublayer(reach);
            view.rootLayer()->addSublayer(group);
            view.rootLayer()->addSublayer(loose);
        });
        view.show();
        QApplication::processEvents();
    }
    // Hides the view before the base class takes the layer clock away, so no shown view is left
    // without a clock.
    void TearDown() override {
        view.hide();
        LayerViewTests::TearDown();
    }
    // What the next paints cover after the change.
    QRegion repaintedBy(const std::function<void()>& change) {
        // Paints still due from earlier changes are let through first, so the region cleared next
        // gathers only what this change causes.
        QApplication::processEvents();
        view.painted = QRegion();
        change();
        QApplication::processEvents();
        return view.painted;
    }

    RegionView view;
    Layer::Ref group = Layer::make();
    Layer::Ref reach = std::make_shared<ReachLayer>();
    Layer::Ref tile = Layer::make();
    Layer::Ref loose = Layer::make();
};

TEST_F(RepaintTests, AChangeRepaintsOnlyTheReachAboveIt) {
    // In the view the reach layer begins at 20 + 10 = 30 across and 10 + 10 = 20 down; its 5
    // points of growth give (25, 15) and 50 × 40.
    const QRect reachArea(25 - 2, 15 - 2, 50 + 4, 40 + 4);  // the reach in the view, 2 points wider
    const QRect whole = view.rect();
    struct Case {
        const char* name;
        std::function<void()> change;
        QRect within;  // every repainted pixel lies here; the whole view is repainted whole
    };
    const Case cases[] = {
        {"a tile moves under the reach", [&] { quietly([&] { tile->setPosition({30, 20}); }); }, reachArea},
        {"its picture changes", [&] { quietly([&] { tile->setBackgroundColor(LayerColor::rgb(0, 1, 0)); }); },
         reachArea},
        {"a layer with no reach above it moves", [&] { quietly([&] { loose->setPosition({100, 60}); }); }, whole},
        {"the reach itself moves", [&] { quietly([&] { reach->setPosition({40, 30}); }); }, whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QRegion painted = repaintedBy(c.change);
        EXPECT_FALSE(painted.isEmpty());
        // Whole-view cases must match exactly. The others may repaint less than the reach, but no
        // pixel outside it.
        if (c.within == whole)
            EXPECT_EQ(painted, QRegion(whole));
        else
            EXPECT_TRUE(painted.subtracted(c.within).isEmpty()) << painted.boundingRect().x();
    }
}

TEST_F(RepaintTests, AChangeUnderAHiddenOrAnimatedLayerIsNotPlacedByItsModel) {
    // Hidden: nothing of it shows, so nothing repaints.
    quietly([&] { group->setHidden(true); });
    // The repaint caused by hiding the group is pumped before the region is cleared, so it does
    // not count here.
    EXPECT_TRUE(repaintedBy([&] { quietly([&] { tile->setPosition({25, 25}); }); }).isEmpty());
    quietly([&] { group->setHidden(false); });
    // Sliding: where the reach shows is not its model place, so all repaints.
    auto slide = BasicAnimation::make("position");
    // Only the start is given, so the slide runs to the model position. The loop does not advance
    // in this test, so the slide is still under way when the tile moves.
    slide->fromValue = Point{0, 0};
    slide->duration = 10;
    group->addAnimation(*slide, "slide");
    EXPECT_EQ(repaintedBy([&] { quietly([&] { tile->setPosition({5, 5}); }); }), QRegion(view.rect()));
}

// The window keeps what earlier paints left outside a repaint: it must match
// a whole paint of the tree after the tiles moved about.
TEST_F(RepaintTests, WhatTheWindowShowsAfterPartialRepaintsIsTheWholeTree) {
    // Each step is painted by itself. The tile goes from (5, 5) to (35, 20) and changes colour
    // each time, so a strip left from an earlier place would show.
    for (int step = 0; step < 6; ++step) {
        repaintedBy([&] {
            quietly([&] {
                tile->setPosition({5.0 + step * 6, 5.0 + step * 3});
                tile->setBackgroundColor(LayerColor::rgb(step % 2, 0.5, 1 - step % 2));
            });
        });
    }
    // Both pictures are brought to one format without alpha, so that only colours are compared.
    const QImage shown = view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), whole.size());
    EXPECT_EQ(shown, whole);
}

// Frames tick on the layer clock while a link runs and the view shows them,
// and nothing ticks otherwise.
TEST_F(LayerViewTests, FramesRunOnlyWhileALinkRunsAndTheViewShows) {
    LayerView view;
    view.resize(100, 100);
    view.show();
    QApplication::processEvents();
    int frames = 0;
    auto link = view.makeDisplayLink([&](DisplayLink&) { ++frames; });
    struct Step {
        const char* name;
        std::function<void()> change;
        bool runs;
    };
    const Step steps[] = {
        {"shown", [] {}, true},
        {"hidden", [&] { view.hide(); }, false},
        {"shown again", [&] { view.show(); }, true},
        {"minimized", [&] { view.showMinimized(); }, false},
        {"restored", [&] { view.showNormal(); }, true},
        {"the link paused", [&] { link->setPaused(true); }, false},
        {"resumed", [&] { link->setPaused(false); }, true},
        {"the link released", [&] { link.reset(); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        QApplication::processEvents();
        frames = 0;
        loop.advance(1);
        if (step.runs) {
            // One second of loop time holds about 60 frames; the slack of 2 allows for where the
            // first tick falls.
            EXPECT_NEAR(frames, 60, 2);
        } else {
            EXPECT_EQ(frames, 0);
        }
    }
    // The frame count alone would not notice a timer that keeps running without calling a link.
    EXPECT_EQ(loop.pendingTimers(), 0u) << "nothing ticks with no link";
    view.hide();
}

// An animation asks for frames until it ends; then nothing ticks.
TEST_F(LayerViewTests, FramesStopWhenTheAnimationsEnd) {
    CountingView view;
    view.resize(100, 100);
    auto card = Layer::make();
    quietly([&] { view.rootLayer()->addSublayer(card); });
    view.show();
    QApplication::processEvents();
    card->setOpacity(0.5);  // animates implicitly, for a quarter second
    QApplication::processEvents();
    ASSERT_TRUE(view.isAnimating());
    const int before = view.paints;
    // The loop moves one frame at a time and events are pumped after each, as a single long step
    // would give the view just one chance to paint.
    for (int i = 0; i < 30; ++i) {  // half a second of frames
        loop.advance(1.0 / 60);
        QApplication::processEvents();
    }
    // A quarter second at 60 frames a second is about 15 paints, so more than 10 shows that frames
    // kept coming until the end.
    EXPECT_GT(view.paints - before, 10);
    EXPECT_FALSE(view.isAnimating());
    EXPECT_EQ(loop.pendingTimers(), 0u);
    const int after = view.paints;
    loop.advance(1);
    QApplication::processEvents();
    EXPECT_EQ(view.paints, after);
    view.hide();
}

}  // namespace
}  // namespace tesselwick::testing
