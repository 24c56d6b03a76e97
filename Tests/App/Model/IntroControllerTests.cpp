#include <gtest/gtest.h>

#include "AppModelFixture.h"
#include "Model/GuideController.h"
#include "Model/IntroController.h"

namespace tesselwick::testing {
namespace {

// A window that records what the animation does to it; its overlay calls
// back when the test says.
class FakeIntroWindow final : public IntroWindow {
public:
    bool visible = true;
    bool compositor = true;
    double alpha = 1;
    std::vector<std::string> calls;
    std::function<void()> covered;
    std::function<void()> done;
    int overlaysShown = 0;
    int overlaysOut = 0;

    class Handle final : public Overlay {
    public:
        explicit Handle(FakeIntroWindow& window) : window_(window) {}
        void orderOut() override { ++window_.overlaysOut; }

    private:
        FakeIntroWindow& window_;
    };

    bool isVisible() const override { return visible; }
    bool canOverlay() const override { return compositor; }
    void setAlpha(double value) override {
        alpha = value;
        calls.push_back("alpha " + std::to_string(value).substr(0, 4));
    }
    void fadeIn(double seconds) override {
        alpha = 1;
        calls.push_back("fadeIn " + std::to_string(seconds).substr(0, 4));
    }
    std::unique_ptr<Overlay> showOverlay(std::function<void()> coveredCall, std::function<void()> doneCall) override {
        ++overlaysShown;
        calls.push_back("overlay");
        covered = std::move(coveredCall);
        done = std::move(doneCall);
        return std::make_unique<Handle>(*this);
    }
};

class IntroControllerTest : public ::testing::Test, public AppModelFixture {
public:
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<IntroController> intro = IntroController::make({loop, defaults, workspace});
    std::shared_ptr<FakeIntroWindow> window = std::make_shared<FakeIntroWindow>();

    bool storedPlayed() const { return Defaults(Defaults::defaultPath()).boolReading(IntroController::kPlayedKey); }
};

TEST_F(IntroControllerTest, FirstLaunchHidesTheWindowUntilCovered) {
    EXPECT_TRUE(intro->revealed.get());
    intro->windowShown(window);
    EXPECT_FALSE(intro->revealed.get());
    EXPECT_EQ(window->alpha, 0);
    EXPECT_TRUE(storedPlayed());
    EXPECT_EQ(window->overlaysShown, 0) << "the overlay waits for the next turn";
    loop->advance(0);
    ASSERT_EQ(window->overlaysShown, 1);
    EXPECT_TRUE(intro->isPlaying());

    window->covered();
    EXPECT_EQ(window->calls.back(), "fadeIn 0.24");
    loop->advance(0.11);
    EXPECT_FALSE(intro->revealed.get());
    loop->advance(0.01);
    EXPECT_TRUE(intro->revealed.get()) << "0.12 s after covered";

    window->done();
    EXPECT_EQ(window->overlaysOut, 1);
    EXPECT_FALSE(intro->isPlaying());
}

TEST_F(IntroControllerTest, FadePathWithReduceMotionHiddenWindowOrNoCompositor) {
    struct Case {
        const char* name;
        bool reduceMotion, visible, compositor;
    };
    for (const Case& c : {Case{"reduce motion", true, true, true}, Case{"not visible", false, false, true},
                          Case{"no compositor", false, true, false}}) {
        SCOPED_TRACE(c.name);
        auto fresh = IntroController::make({loop, defaults, workspace});
        auto shown = std::make_shared<FakeIntroWindow>();
        workspace->reduceMotionOn = c.reduceMotion;
        shown->visible = c.visible;
        shown->compositor = c.compositor;
        fresh->windowShown(shown);
        fresh->play();
        loop->advance(0);
        EXPECT_EQ(shown->overlaysShown, 0);
        EXPECT_EQ(shown->calls, (std::vector<std::string>{"alpha 0.00", "fadeIn 0.35"}));
        EXPECT_TRUE(fresh->revealed.get());
        EXPECT_EQ(shown->alpha, 1);
    }
}

TEST_F(IntroControllerTest, PlayWhileRunningChangesNothing) {
    intro->windowShown(window);
    loop->advance(0);
    defaults->remove(IntroController::kPlayedKey);
    intro->play();
    loop->advance(0);
    EXPECT_EQ(window->overlaysShown, 1);
    EXPECT_FALSE(storedPlayed()) << "not written again";
    // Two plays before the first turn make one overlay.
    auto fresh = IntroController::make({loop, defaults, workspace});
    auto other = std::make_shared<FakeIntroWindow>();
    defaults->set(IntroController::kPlayedKey, true);
    fresh->windowShown(other);
    fresh->play();
    fresh->play();
    loop->advance(0);
    EXPECT_EQ(other->overlaysShown, 1);
}

TEST_F(IntroControllerTest, WindowHookTakesTheFirstLiveWindowOnly) {
    defaults->set(IntroController::kPlayedKey, true);
    intro->windowShown(window);
    loop->advance(0);
    EXPECT_EQ(intro->window(), window);
    EXPECT_TRUE(window->calls.empty()) << "played before: the window shows at once";
    EXPECT_TRUE(intro->revealed.get());

    auto second = std::make_shared<FakeIntroWindow>();
    defaults->set(IntroController::kPlayedKey, false);
    intro->windowShown(second);
    EXPECT_EQ(intro->window(), window) << "the first is still alive";
    EXPECT_TRUE(second->calls.empty());

    window.reset();
    intro->windowShown(second);
    EXPECT_EQ(intro->window(), second);
    loop->advance(0);
    EXPECT_EQ(second->overlaysShown, 1) << "the key is false again";
}

TEST_F(IntroControllerTest, NoWindowOrAWindowGoneBeforeItsTurn) {
    intro->play();
    EXPECT_TRUE(intro->revealed.get());
    EXPECT_FALSE(storedPlayed());

    defaults->set(IntroController::kPlayedKey, true);
    intro->windowShown(window);
    intro->play();
    window.reset();
    loop->advance(0);
    EXPECT_TRUE(intro->revealed.get()) << "nothing stays hidden";
}

TEST_F(IntroControllerTest, ControllerGoneBeforeTheCallbacks) {
    intro->windowShown(window);
    loop->advance(0);
    auto covered = window->covered;
    auto done = window->done;
    intro.reset();
    EXPECT_EQ(window->overlaysOut, 1) << "the overlay goes with its controller";
    covered();
    done();
    loop->advance(1);
    EXPECT_EQ(window->calls, (std::vector<std::string>{"alpha 0.00", "overlay"}));
}

TEST_F(IntroControllerTest, WelcomeTourReplaysAfterPlayed) {
    auto model = makeModel();
    auto guide = std::make_shared<GuideController>(defaults);
    intro->windowShown(window);
    loop->advance(0);
    window->covered();
    window->done();
    loop->advance(1);
    guide->dismiss();
    welcomeTour(*model, *guide, *intro);
    EXPECT_EQ(guide->guide.get(), WelcomeGuide{});
    EXPECT_FALSE(intro->revealed.get());
    loop->advance(0);
    EXPECT_EQ(window->overlaysShown, 2);
}

}  // namespace
}  // namespace tesselwick::testing
