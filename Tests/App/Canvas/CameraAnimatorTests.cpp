/*
 * Tests the timed camera move and the delayed settle callback on a loop whose clock moves when a
 * test advances it. A move goes round in a cycle: the tick fires, step() gives a frame, the caller
 * shows it through setCamera and then asks for the next tick. The count of pending timers shows
 * whether a stopped, replaced or destroyed animator left anything behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Canvas/CameraAnimator.h"
#include "Runtime/ManualLoop.h"

namespace tesselwick {
namespace {

class CameraAnimatorTest : public ::testing::Test {
public:
    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>();
    std::unique_ptr<CameraAnimator> animator = std::make_unique<CameraAnimator>(loop);
    int ticks = 0;
    std::vector<double> times;  // of the frames, since the move started

    void start(const Camera& target) {
        started_ = loop->now();
        animator->start(target, Size{800, 600}, [this] { ++ticks; });
    }
    // Steps the move as the view does: one frame per tick, the next tick after it.
    std::vector<CameraAnimator::Frame> run() {
        std::vector<CameraAnimator::Frame> frames;
        // The limit of 1000 frames ends the loop if a move does not finish, so a broken one fails
        // the checks instead of hanging the run.
        for (int i = 0; i < 1000 && animator->isAnimating(); ++i) {
            loop->advance(CameraAnimator::kTick);
            auto frame = animator->step();
            if (!frame) break;
            animator->setCamera(frame->camera);
            frames.push_back(*frame);
            times.push_back(loop->now() - started_);
            // No tick is asked for after the last frame; one would leave a timer pending once the
            // move is over.
            if (!frame->last) animator->scheduleNextTick();
        }
        return frames;
    }
    static Point centre(const Camera& camera) { return camera.toWorld(Point{400, 300}); }

private:
    double started_ = 0;
};

TEST_F(CameraAnimatorTest, MovesEaseTheCentreAndTheZoomToTheTargetWhichTheLastFrameShows) {
    animator->setCamera(Camera({0, 0}, 1));
    // The centre goes from (400, 300) to (300 + 400 / 4, 100 + 300 / 4) = (400, 175), so x must
    // hold still while y and the zoom change.
    const Camera target({300, 100}, 4);
    start(target);
    EXPECT_TRUE(animator->isAnimating());
    const std::vector<CameraAnimator::Frame> frames = run();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(ticks, static_cast<int>(frames.size()));
    EXPECT_EQ(frames.back().camera, target);
    EXPECT_TRUE(frames.back().last);
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
        EXPECT_FALSE(frames[i].last) << i;
        EXPECT_GE(frames[i + 1].camera.zoom, frames[i].camera.zoom) << i;
    }
    // Half way in time is half way for the centre, and the zoom's geometric mean.
    const std::size_t half = frames.size() / 2 - 1;
    const double p = times[half] / CameraAnimator::kDuration;
    ASSERT_NEAR(p, 0.5, CameraAnimator::kTick / CameraAnimator::kDuration);
    // Cubic easing, slow at both ends: p = 0.25 gives 0.0625 and p = 0.75 gives 0.9375. The zoom
    // is 4 to the power e, so e = 0.5 gives 2.
    const double e = p < 0.5 ? 4 * p * p * p : 1 - std::pow(2 - 2 * p, 3) / 2;
    const Point from = Point{400, 300}, to = centre(target);
    EXPECT_NEAR(centre(frames[half].camera).x, from.x + (to.x - from.x) * e, 1e-6);
    EXPECT_NEAR(centre(frames[half].camera).y, from.y + (to.y - from.y) * e, 1e-6);
    EXPECT_NEAR(frames[half].camera.zoom, std::pow(4.0, e), 1e-9);
    EXPECT_FALSE(animator->isAnimating());
    EXPECT_EQ(loop->pendingTimers(), 0u);
}

TEST_F(CameraAnimatorTest, StoppingOrStartingAgainLeavesOneMoveAndNoStrayTick) {
    start(Camera({300, 100}, 4));
    animator->stop();
    EXPECT_FALSE(animator->isAnimating());
    EXPECT_EQ(loop->pendingTimers(), 0u);
    EXPECT_FALSE(animator->step());

    start(Camera({300, 100}, 4));
    start(Camera({-50, 20}, 0.5));
    // The second start replaces the first move's timer instead of adding one beside it.
    EXPECT_EQ(loop->pendingTimers(), 1u);
    EXPECT_EQ(run().back().camera, Camera({-50, 20}, 0.5));
}

TEST_F(CameraAnimatorTest, SettleRunsOnceAfterTheLastRequestAndNeverAfterTheAnimatorWent) {
    int settles = 0;
    animator->scheduleSettle([&] { ++settles; });
    loop->advance(0.1);
    animator->scheduleSettle([&] { ++settles; });
    // The second request starts the wait anew. By now the first one's delay ended 0.09 earlier, so
    // a timer left from it would already have counted.
    loop->advance(CameraAnimator::kSettleDelay - 0.01);
    EXPECT_EQ(settles, 0);
    EXPECT_TRUE(animator->isSettlePending());
    loop->advance(0.02);
    EXPECT_EQ(settles, 1);
    EXPECT_FALSE(animator->isSettlePending());

    animator->scheduleSettle([&] { ++settles; });
    // A settle and a move are both pending when the animator goes, and its destructor has to
    // cancel the two timers.
    start(Camera({300, 100}, 4));
    animator.reset();
    EXPECT_EQ(loop->pendingTimers(), 0u);
    loop->advance(1);
    EXPECT_EQ(settles, 1);
    EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace tesselwick
