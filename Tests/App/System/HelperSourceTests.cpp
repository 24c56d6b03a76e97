/*
 * Runs thumbnail requests through a MediaHelperPool, which hands them to separate helper
 * processes, and checks what callers get when helpers crash, hang, idle or cannot start. The pool
 * tests use a fake helper whose behaviour is picked by the request's path, and a ManualLoop whose
 * clock the test moves by hand, so timeouts need no real waiting. Answers still come from real
 * processes, so tests run the loop until enough have been collected. The last test uses the real
 * helper through the layers above the pool.
 */
#include <gtest/gtest.h>

#include "App/System/SystemFakes.h"
#include "Core/Files/FixtureTree.h"
#include "Platform/Media/MediaFixtures.h"
#include "Platform/Media/SpawningThread.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"
#include "System/HelperThumbnailSource.h"
#include "System/MediaHelperPool.h"
#include "System/ThumbnailProvider.h"
#include "System/VideoFrames.h"
#include "Support/ProgramPaths.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// Collects answers in the order they arrive, which is what the tests on order and replacement
// compare.
class FakeHelperPoolTest : public ::testing::Test {
protected:
    // The size is the number of helpers that may work at once. With 1, a second request has to
    // wait for the first, which makes the order predictable.
    std::shared_ptr<MediaHelperPool> pool(std::size_t size) {
        return MediaHelperPool::make(loop, tesselwick::testing::besideThisProgram(FAKE_MEDIA_HELPER_PATH), size, MediaHelperPool::kTimeout);
    }
    // Stores the path with the outcome, since answers need not come in the order of submission.
    // The returned identifier is needed just for cancelling.
    MediaHelperPool::RequestID submit(MediaHelperPool& pool, const std::string& path) {
        return pool.submit(MediaRequest{0, MediaRequestKind::thumbnail, path, 256, 0},
                           [this, path](MediaAnswer answer) { answers.push_back({path, answer.image != nullptr}); });
    }
    // Counts every answer since the list was last cleared, so a caller passes the running total
    // and not the number of new ones.
    bool waitFor(std::size_t count) {
        return loop.runUntil([&] { return answers.size() >= count; });
    }

    ManualLoop loop;
    std::vector<std::pair<std::string, bool>> answers;  // path, had an image
};

}  // namespace

// A helper that fails must cost one request, not the pool: the failed request ends without an
// image and the one waiting behind it is still served.
TEST_F(FakeHelperPoolTest, BrokenHelpersEndAsNoneAndAreReplaced) {
    struct Case {
        const char* path;
        double advance;  // virtual seconds until the helper is given up
    };
    const Case cases[] = {{"crash", 0}, {"garbage", 0}, {"hang", MediaHelperPool::kTimeout}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // waitFor(2) would hold at once with the previous round's answers still in the list.
        answers.clear();
        auto helpers = pool(1);
        submit(*helpers, c.path);
        submit(*helpers, "/after.jpg");  // waits for the one helper
        if (c.advance > 0) {
            // Stops a hundredth of a second before the limit to show that the helper is not given
            // up early; the second step then reaches the limit exactly.
            loop.advance(c.advance - 0.01);
            loop.runPending();
            EXPECT_TRUE(answers.empty());  // not yet given up
            loop.advance(0.01);
        }
        ASSERT_TRUE(waitFor(2));
        EXPECT_EQ(answers[0], (std::pair<std::string, bool>{c.path, false}));
        EXPECT_EQ(answers[1], (std::pair<std::string, bool>{"/after.jpg", true}));
        // One start for the broken helper and one for its replacement, which served /after.jpg.
        EXPECT_EQ(helpers->startedHelpers(), 2u);
    }
}

TEST_F(FakeHelperPoolTest, NewestWaitingRequestGoesFirstAndCancelledOnesNever) {
    // With one helper, /a is taken at once while /b, /c and /d wait. The newest goes next, so /d
    // comes before /b, and /c was cancelled while waiting, which leaves a, d, b.
    auto helpers = pool(1);
    submit(*helpers, "/a");
    submit(*helpers, "/b");
    auto c = submit(*helpers, "/c");
    submit(*helpers, "/d");
    helpers->cancel(c);
    ASSERT_TRUE(waitFor(3));
    // Lets an answer for the cancelled request show itself, if one were still pending.
    loop.runPending();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"/a", true}, {"/d", true}, {"/b", true}}));
}

TEST_F(FakeHelperPoolTest, MissingHelperAnswersNone) {
    auto helpers = MediaHelperPool::make(loop, "/nonexistent/helper", 2);
    submit(*helpers, "/a");
    // No loop has run, so the answer is expected from within submit itself. A caller must be ready
    // for its callback to run before submit returns.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].second);
}

TEST_F(FakeHelperPoolTest, IdleHelpersEndAndAreStartedAgainWhenNeeded) {
    auto helpers = pool(2);
    submit(*helpers, "crash");  // the first slot's helper dies
    submit(*helpers, "/a");
    ASSERT_TRUE(waitFor(2));
    // The end of the crashed helper may be noticed after its answer, so the count is waited for
    // and not read at once.
    ASSERT_TRUE(loop.runUntil([&] { return helpers->runningHelpers() == 1; }));
    loop.advance(10);
    submit(*helpers, "/b");  // the running helper serves it; none is started for the empty slot
    ASSERT_TRUE(waitFor(3));
    EXPECT_EQ(helpers->startedHelpers(), 2u);

    // The clock already moved 10 seconds after /a was answered. An idle time counted from that
    // answer would have run out here, but /b started it afresh.
    loop.advance(MediaHelperProcess::kIdleSeconds - 0.01);
    loop.runPending();
    EXPECT_EQ(helpers->runningHelpers(), 1u);  // counted from its last answer, not its first
    loop.advance(0.01);
    ASSERT_TRUE(loop.runUntil([&] { return helpers->runningHelpers() == 0; }));

    submit(*helpers, "/c");
    ASSERT_TRUE(waitFor(4));
    EXPECT_EQ(answers[3], (std::pair<std::string, bool>{"/c", true}));
    // Two starts for the first pair of requests and a third for /c, after idling had ended the
    // remaining helper.
    EXPECT_EQ(helpers->startedHelpers(), 3u);
    EXPECT_EQ(helpers->runningHelpers(), 1u);
}

// A slot whose helper ended for idling serves every later request, not only
// the one that started its helper again.
TEST_F(FakeHelperPoolTest, ASlotEndedForIdlingServesEveryLaterRequest) {
    auto helpers = pool(1);
    submit(*helpers, "/a");
    ASSERT_TRUE(waitFor(1));
    loop.advance(MediaHelperProcess::kIdleSeconds);
    ASSERT_TRUE(loop.runUntil([&] { return helpers->runningHelpers() == 0; }));
    const char* later[] = {"/b", "/c", "/d"};
    for (std::size_t i = 0; i < std::size(later); ++i) {
        submit(*helpers, later[i]);
        // One answer is there from /a, so the request at index i brings the total to i + 2.
        ASSERT_TRUE(waitFor(i + 2)) << later[i] << " was never served";
        EXPECT_EQ(answers.back(), (std::pair<std::string, bool>{later[i], true}));
    }
    EXPECT_EQ(helpers->startedHelpers(), 2u);
}

TEST_F(FakeHelperPoolTest, AHelperThatCannotGetAThreadAnswersNone) {
    auto helpers = pool(1);
    // Failure is switched on for this one submit. The later request shows that the slot is not
    // lost for good after a failed start.
    SpawningThread::failForTesting(true);
    ASSERT_NO_THROW(submit(*helpers, "/a"));
    SpawningThread::failForTesting(false);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].second);
    submit(*helpers, "/b");
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(answers[1], (std::pair<std::string, bool>{"/b", true}));
}

// Sends a thumbnail, a clip's duration, a video frame and an oversized request through one shared
// source with two real helpers, then waits for the four together.
TEST(HelperThumbnailSourceTest, RealHelperServesTheProviderAndFrames) {
    FixtureTree tree;
    const std::string photo = tree.path("photo.jpg"), clip = tree.path("clip.mp4");
    writeHalvesJPEG(photo, 400, 200, 6);
    writeRotatedClip(clip);
    ManualLoop loop;
    ManualWorkers workers;
    auto source = std::make_shared<HelperThumbnailSource>(loop, tesselwick::testing::besideThisProgram(TESSELWICK_MEDIA_HELPER_PATH), 2);
    auto provider = ThumbnailProvider::make(loop, workers, source, std::make_shared<FakeIcons>());
    auto frames = VideoFrames::make(source);

    PixelImagePointer thumbnail, frame;
    bool thumbnailDone = false;
    std::optional<double> duration;
    provider->request({photo, ThumbnailProvider::Size::small, std::nullopt}, nullptr, [&](PixelImagePointer image) {
        thumbnail = image;
        thumbnailDone = true;
    });
    frames->duration(clip, [&](std::optional<double> seconds) { duration = seconds; });
    frames->frame(clip, 1.5, 200, [&](PixelImagePointer image) { frame = image; });
    // A box the helper would refuse is clamped, not sent to end the helper.
    PixelImagePointer huge;
    bool hugeDone = false;
    source->start(photo, 1 << 30, [&](PixelImagePointer image) {
        huge = image;
        hugeDone = true;
    });
    // Real decoding takes real time, hence the limit of a minute. The two flags record that a
    // callback ran even if it brought no image, so a failed thumbnail ends the wait and is caught
    // by the checks below.
    ASSERT_TRUE(loop.runUntil([&] { return thumbnailDone && duration && frame && hugeDone; }, std::chrono::seconds(60)));
    ASSERT_TRUE(thumbnail);
    // The photo comes back upright as 200 by 400. Fitted to a height of 256 it is scaled by 0.64,
    // so its width is 200 × 0.64 = 128.
    EXPECT_EQ(thumbnail->width(), 128);
    EXPECT_EQ(thumbnail->height(), 256);
    EXPECT_NEAR(*duration, 2.0, 0.05);
    EXPECT_EQ(frame->width(), 100);
    EXPECT_EQ(frame->height(), 200);
    ASSERT_TRUE(huge);  // never enlarged
    EXPECT_EQ(huge->width(), 200);
    EXPECT_EQ(huge->height(), 400);
}
