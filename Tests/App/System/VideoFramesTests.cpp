/*
 * Tests the time text, cached durations and scrubbed frames of VideoFrames against a fake source.
 * Each request is stored by the fake until the test calls its completion, so answers can come
 * late, out of order or with odd values. Frames that reach the caller land in shown, and the
 * numbers sent on are read from the fake's last request.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "App/System/SystemFakes.h"
#include "System/VideoFrames.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

class VideoFramesTest : public ::testing::Test {
protected:
    VideoFramesTest() : source(std::make_shared<FakeVideoSource>()), frames(VideoFrames::make(source)) {}

    // Asks for one frame; only a delivered answer adds to shown, so dropped frames leave it as it
    // was.
    void scrub(const std::string& path, double seconds = 1, double bound = 400) {
        frames->frame(path, seconds, bound, [this, path](PixelImagePointer image) { shown.push_back({path, image}); });
    }

    std::shared_ptr<FakeVideoSource> source;
    std::shared_ptr<VideoFrames> frames;
    std::vector<std::pair<std::string, PixelImagePointer>> shown;
};

}  // namespace

TEST(VideoFramesTimeTextTest, Texts) {
    // Seconds are cut, not rounded, so 59.99 stays 0:59. From 3600 on an hour part appears and
    // minutes get two digits: 7325 is 2 hours, 2 minutes and 5 seconds. Negative and NaN read as
    // zero.
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},           {59.99, "0:59"},         {75.9, "1:15"},          {3599.9, "59:59"},
        {3600, "1:00:00"},     {3725, "1:02:05"},       {7325, "2:02:05"},       {36000, "10:00:00"},
        {-4, "0:00"},          {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {1e300, "2562047788015215:13:04"},  // clamped to 2^63 - 1024 seconds, not undefined
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(VideoFrames::timeText(seconds), text) << seconds;
}

TEST_F(VideoFramesTest, KnownDurationAnswersBeforeReturning) {
    frames->duration("/v.mp4", [](auto) {});
    // Completes the first load, which is what puts the duration in the cache.
    source->durationCompletions[0](12.5);
    std::optional<double> got;
    frames->duration("/v.mp4", [&](auto seconds) { got = seconds; });
    EXPECT_EQ(got, 12.5);
    EXPECT_EQ(source->durationPaths.size(), 1u);
    EXPECT_EQ(frames->cachedDuration("/v.mp4"), 12.5);
}

TEST_F(VideoFramesTest, DurationLoadsCoalesceFirstCallFirst) {
    std::vector<std::string> order;
    frames->duration("/v.mp4", [&](auto seconds) { order.push_back("first " + std::to_string(*seconds)); });
    frames->duration("/v.mp4", [&](auto seconds) { order.push_back("second " + std::to_string(*seconds)); });
    ASSERT_EQ(source->durationPaths.size(), 1u);
    // One answer serves both callers, in the order they asked.
    source->durationCompletions[0](3.0);
    EXPECT_EQ(order, (std::vector<std::string>{"first 3.000000", "second 3.000000"}));
}

TEST_F(VideoFramesTest, UnusableDurationsGiveNoneAndLoadAgain) {
    const std::optional<double> cases[] = {0.0, -1.0, std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::quiet_NaN(), std::nullopt};
    for (const auto& answer : cases) {
        const std::size_t before = source->durationPaths.size();
        // Starts with a value so that an empty result proves the completion ran and delivered
        // none.
        std::optional<double> got = 99;
        frames->duration("/bad.mp4", [&](auto seconds) { got = seconds; });
        ASSERT_EQ(source->durationPaths.size(), before + 1);  // loaded again each time
        source->durationCompletions.back()(answer);
        EXPECT_FALSE(got);
        EXPECT_FALSE(frames->cachedDuration("/bad.mp4"));
    }
}

TEST_F(VideoFramesTest, SeventhVideoEvictsTheFirst) {
    // Six generators are kept at most, so the seventh video pushes out the oldest.
    for (int i = 1; i <= 7; ++i) scrub("/" + std::to_string(i) + ".mp4");
    EXPECT_EQ(frames->generatorOrder(),
              (std::vector<std::string>{"/2.mp4", "/3.mp4", "/4.mp4", "/5.mp4", "/6.mp4", "/7.mp4"}));
    EXPECT_EQ(source->closed, (std::vector<std::string>{"/1.mp4"}));
    // Reusing a generator does not move it; scrubbing the first again makes a new one.
    scrub("/2.mp4");
    scrub("/1.mp4");
    EXPECT_EQ(frames->generatorOrder().back(), "/1.mp4");
    // Videos go in order of creation, not last use: /2.mp4 was scrubbed just before, yet it is the
    // one closed to make room for /1.mp4.
    EXPECT_EQ(source->closed, (std::vector<std::string>{"/1.mp4", "/2.mp4"}));
}

TEST_F(VideoFramesTest, FastFramesDeliverOnlyTheNewest) {
    scrub("/v.mp4", 1);
    scrub("/v.mp4", 2);
    scrub("/v.mp4", 3);
    EXPECT_EQ(source->cancelledFrames.size(), 3u);  // each request abandons the pending one
    auto third = solidImage(3);
    // The newest request is answered first, so the two older ones arrive after it and must not
    // replace it on screen.
    source->frames[2].completion(third);
    source->frames[0].completion(solidImage(1));
    source->frames[1].completion(solidImage(2));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, third);
}

TEST_F(VideoFramesTest, FrameTimesAsked) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Times are rounded to the nearest 600th of a second: 0.0004 is 0.24 ticks and becomes 0,
    // 0.001 is 0.6 ticks and becomes one. Negative and NaN times ask for the start.
    const std::pair<double, double> cases[] = {
        {-2, 0}, {nan, 0}, {1.5, 1.5}, {0.0004, 0}, {0.001, 1.0 / 600},
        {std::numeric_limits<double>::infinity(), 1e15 / 600},  // clamped at timescale 600
    };
    for (const auto& [asked, sent] : cases) {
        scrub("/v.mp4", asked);
        EXPECT_DOUBLE_EQ(source->frames.back().seconds, sent) << asked;
    }
}

TEST_F(VideoFramesTest, GeneratorSizeGrowsOnlyPastAQuarter) {
    // These run in turn on one generator. 480 is only 1.2 times 400, so 400 stays; 600 is 1.5
    // times, so it grows; 300 is smaller and never shrinks it.
    const std::pair<double, int> cases[] = {{400, 400}, {480, 400}, {600, 600}, {300, 600}};
    for (const auto& [bound, size] : cases) {
        scrub("/v.mp4", 1, bound);
        EXPECT_EQ(source->frames.back().bound, size) << bound;
        EXPECT_EQ(frames->generatorMaximumSize("/v.mp4"), size);
    }
}

TEST_F(VideoFramesTest, BoundsThatAreNoSizeAreClamped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // bound asked → bound sent, on one generator in turn
    const std::pair<double, int> cases[] = {{nan, 0}, {-5, 0}, {400, 400}, {1e300, INT_MAX}};
    for (const auto& [bound, sent] : cases) {
        scrub("/v.mp4", 1, bound);
        EXPECT_EQ(source->frames.back().bound, sent) << bound;
    }
}

TEST_F(VideoFramesTest, EvictedVideosStaleFrameIsNeverShown) {
    scrub("/a.mp4");
    for (int i = 1; i <= 6; ++i) scrub("/" + std::to_string(i) + ".mp4");  // evicts /a.mp4
    scrub("/a.mp4");  // a new generator; its first request
    // This answer and the fresh one each belong to the first request of their generator, so a
    // count kept per generator could not tell them apart.
    source->frames[0].completion(solidImage(1));  // the evicted generator's answer arrives late
    EXPECT_TRUE(shown.empty());
    auto fresh = solidImage(2);
    source->frames.back().completion(fresh);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, fresh);
}
