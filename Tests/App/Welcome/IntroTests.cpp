/*
 * Drives the opening animation on a loop advanced by hand and checks the window's opacity, the
 * revealed flag and the overlay at chosen moments. The fixture marks the animation as played, so a
 * test that wants it clears that key before opening the window, or starts a run afterwards with
 * play() or welcomeTour(). The advances within a test add up, so changing one shifts every later
 * check in it. One test skips the window and samples the timeline's frames directly.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Views/SidebarView.h"
#include "Welcome/IntroOverlay.h"
#include "Welcome/IntroReveal.h"
#include "Welcome/QtIntroWindow.h"
#include "Welcome/RevealEffect.h"
#include "WelcomeFixture.h"

namespace tesselwick::testing {
namespace {

class IntroTest : public WelcomeFixture {
public:
    // The compositor test swaps overlayCheck through this, so attach has to give back the object
    // that play() will use.
    std::shared_ptr<QtIntroWindow> introWindow() { return QtIntroWindow::attach(window.get(), loop); }
    IntroOverlay* overlay() {
        // Null when the window is gone or has no overlay, so it can be asked at any point of a
        // run.
        return window ? dynamic_cast<IntroOverlay*>(window->findChild<QWidget*>("introOverlay")) : nullptr;
    }
};

TEST_F(IntroTest, FirstLaunchPlaysOverTheRealWindow) {
    // Has to come before the window opens: opening is what starts the first-launch run.
    defaults->set(IntroController::kPlayedKey, false);
    openWelcomeWindow(QSize(1000, 700));
    EXPECT_FALSE(intro->revealed.get());
    EXPECT_EQ(window->windowOpacity(), 0);
    // A second Defaults on the same path shows that the flag was stored as the run began, not at
    // its end.
    EXPECT_TRUE(Defaults(Defaults::defaultPath()).boolReading(IntroController::kPlayedKey));
    loop->advance(0);
    IntroOverlay* shown = overlay();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(shown->windowFlags() & Qt::WindowTransparentForInput);
    // A 1000 × 700 frame gives an overlay of 1160 × 860 with the window at (80, 80) inside it, the
    // rect the sampled frames below use.
    EXPECT_EQ(shown->geometry(), window->frameGeometry().adjusted(-80, -80, 80, 80));

    const double covered = IntroTimeline::coveredAt();
    // The checks fall at covered − 0.001, + 0.001, + 0.111, + 0.121 and + 0.271 s, close on either
    // side of the reveal at 0.12 and past the end of the 0.24 s fade.
    loop->advance(covered - 0.001);
    EXPECT_EQ(window->windowOpacity(), 0) << "invisible until covered";
    loop->advance(0.002);
    EXPECT_FALSE(intro->revealed.get());
    loop->advance(0.11);
    EXPECT_FALSE(intro->revealed.get());
    EXPECT_GT(window->windowOpacity(), 0);
    loop->advance(0.01);
    EXPECT_TRUE(intro->revealed.get()) << "0.12 s after covered";
    loop->advance(0.15);
    EXPECT_DOUBLE_EQ(window->windowOpacity(), 1) << "faded in over 0.24 s";
    EXPECT_TRUE(intro->isPlaying());
    // The clock stood at covered + 0.271, so this lands 0.001 s past doneAt. processEvents then
    // runs posted deletes before the overlay is looked up.
    loop->advance(IntroTimeline::doneAt() - covered - 0.27);
    processEvents();
    EXPECT_FALSE(intro->isPlaying());
    EXPECT_FALSE(overlay());
}

TEST_F(IntroTest, SecondLaunchShowsTheWindowAtOnce) {
    openWelcomeWindow();
    loop->advance(0);
    EXPECT_TRUE(intro->revealed.get());
    EXPECT_FALSE(overlay());
    EXPECT_EQ(window->windowOpacity(), 1);
}

TEST_F(IntroTest, WithoutACompositorTheWindowFadesIn) {
    openWelcomeWindow();
    introWindow()->overlayCheck = [] { return false; };
    intro->play();
    loop->advance(0);
    EXPECT_FALSE(overlay());
    // With no overlay to wait for, the reveal comes at once and only the opacity takes time:
    // partial at 0.1 s, full by 0.4 s.
    EXPECT_TRUE(intro->revealed.get());
    loop->advance(0.1);
    EXPECT_GT(window->windowOpacity(), 0);
    EXPECT_LT(window->windowOpacity(), 1);
    loop->advance(0.3);
    EXPECT_DOUBLE_EQ(window->windowOpacity(), 1);
}

TEST_F(IntroTest, OverlayDestroyedMidRunBringsTheWindowBack) {
    openWelcomeWindow();
    intro->play();
    loop->advance(0.5);
    ASSERT_TRUE(overlay());
    delete overlay();
    // No time passes between the delete and this check, so the destruction itself must end the
    // run.
    EXPECT_FALSE(intro->isPlaying()) << "done came at once";
    loop->advance(0.5);
    EXPECT_DOUBLE_EQ(window->windowOpacity(), 1);
    EXPECT_TRUE(intro->revealed.get());
}

TEST_F(IntroTest, WindowClosedMidRunLeavesNothingBehind) {
    openWelcomeWindow();
    intro->play();
    loop->advance(0.5);
    window.reset();
    deliverDeletes();
    // Runs the loop well on after the window is gone, so a callback still holding it would be hit
    // here.
    loop->advance(3);
    EXPECT_FALSE(intro->isPlaying());
    EXPECT_TRUE(intro->revealed.get());
    EXPECT_FALSE(intro->window());
}

TEST_F(IntroTest, FramesSampledAlongTheTimeline) {
    auto frames = std::make_shared<ManualLoop>(Date{0});
    const Rect rect(80, 80, 1000, 700);
    IntroTimeline timeline(frames, rect, nullptr, nullptr);
    auto at = [&](double t) { return timeline.state(t); };
    EXPECT_EQ(at(0.04).discOpacity, 0);
    EXPECT_EQ(at(0.04).radius, 30);
    EXPECT_DOUBLE_EQ(at(0.04).center.x, rect.midX());
    EXPECT_NEAR(at(1.0).radius, 58, 0.5);
    EXPECT_NEAR(at(1.0).logoScale, 1, 0.02);
    // Widening starts 0.46 s into the 0.5 s move to the corner, which runs on.
    EXPECT_NEAR(at(1.49).radius, 32, 0.5);
    // The move lasts from 1.03 to 1.53 s, so widening starts at 1.49 with 0.04 s of it left. The
    // disc comes to rest 46 in from the rect's left edge: 80 + 46 = 126.
    EXPECT_NEAR(at(1.53).center.x, 126, 1e-6);
    EXPECT_NEAR(at(1.53).logoScale, 0.48, 1e-6);
    EXPECT_NEAR(at(1.49 + 0.22).logoOpacity, 0, 1e-9);
    EXPECT_DOUBLE_EQ(at(2.47).fade, 1);
    EXPECT_NEAR(at(2.75).fade, 0, 1e-9);
}

TEST_F(IntroTest, SidebarPartsRevealInIndexOrder) {
    openWelcomeWindow();
    QList<IntroReveal*> reveals;
    for (QObject* child : window->sidebar()->findChildren<QObject*>("introReveal"))
        if (auto* reveal = dynamic_cast<IntroReveal*>(child)) reveals << reveal;
    ASSERT_GE(reveals.size(), 2);
    for (IntroReveal* reveal : reveals) EXPECT_DOUBLE_EQ(reveal->share(), 1);
    intro->revealed.set(false);
    loop->advance(1);
    for (IntroReveal* reveal : reveals) {
        EXPECT_NEAR(reveal->share(), 0, 1e-3);
        EXPECT_TRUE(reveal->effect()->isEnabled());
        EXPECT_NEAR(reveal->effect()->state().offset.x(), -10, 0.01);
        EXPECT_NEAR(reveal->effect()->state().blurRadius, 6, 0.01);
    }
    intro->revealed.set(true);
    // Part i starts 0.08 × i after the reveal: library rows 0, Boards 1, the board's sections 2–4, footer 5.
    std::map<IntroReveal*, double> started;
    // A part is seen to start at most one step late, hence the tolerance: index 2 is due at 0.16
    // and noticed by 0.162. The last, index 5, is due at 0.4, well inside the 0.6 s watched.
    const double step = 0.002;
    for (int tick = 1; tick * step < 0.6; ++tick) {
        loop->advance(step);
        for (IntroReveal* reveal : reveals)
            if (reveal->share() > 0 && !started.contains(reveal)) started[reveal] = tick * step;
    }
    std::set<int> indices;
    for (IntroReveal* reveal : reveals) {
        indices.insert(reveal->index());
        ASSERT_TRUE(started.contains(reveal)) << reveal->index();
        EXPECT_NEAR(started[reveal], IntroReveal::kStagger * reveal->index(), step + 1e-6) << reveal->index();
    }
    // The loop accepts whatever indices it meets, so this makes sure that a middle part and the
    // last one were among them.
    EXPECT_TRUE(indices.contains(1) && indices.contains(5));
    loop->advance(2);
    for (IntroReveal* reveal : reveals) {
        EXPECT_DOUBLE_EQ(reveal->share(), 1);
        EXPECT_FALSE(reveal->effect()->isEnabled()) << "off once settled";
    }
}

TEST_F(IntroTest, WelcomeTourReplaysAndRestartsTheGuide) {
    openWelcomeWindow();
    loop->advance(2);
    guide->dismiss();
    welcomeTour(app(), *guide, *intro);
    EXPECT_EQ(guide->guide.get(), WelcomeGuide{});
    EXPECT_FALSE(intro->revealed.get());
    EXPECT_FALSE(guideCard()->arrived()) << "back to waiting";
    loop->advance(0);
    ASSERT_TRUE(overlay());
    // This is 0.01 s past the reveal, which comes 0.12 s after covered. The card is then checked
    // 1.62 s after the reveal.
    loop->advance(IntroTimeline::coveredAt() + 0.13);
    EXPECT_TRUE(intro->revealed.get());
    loop->advance(1.61);
    EXPECT_TRUE(guideCard()->arrived());
    EXPECT_EQ(guideCard()->content(), GuideCard::Content::step);
}

}  // namespace
}  // namespace tesselwick::testing
