/*
 * Runs joins and splits on sample media and checks what is left on disk: file names, durations,
 * codecs and a few pixels. The fixture supplies the work folder, a JobControl and a recorder that
 * stores progress values in the order they arrive. Progress is reported after each finished piece,
 * so a callback that cancels the job stops it at a known point. Argument lists and the parsing of
 * split times are also checked directly, without an encode.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "MediaFixtures.h"
#include "TempFolder.h"
#include "VarnelCore/MediaEngine.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel {
namespace {

using testing::MediaFiles;
using testing::readFile;
using testing::streamOf;
using testing::TempFolderTest;
using ::testing::ElementsAre;
using ::testing::DoubleNear;

class JoinSplitTest : public TempFolderTest {
protected:
    void SetUp() override {
        // folder() is inherited, so the base fixture is set up before it is used.
        TempFolderTest::SetUp();
        work = folder("work");
    }
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    // The sort is by text: with more than ten segments, segment-10 would come before segment-2.
    std::vector<std::string> itemsOf(const std::filesystem::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The callback keeps a pointer to the fixture and only appends, so a test that runs several
    // jobs has to clear reported between them.
    LocalProcess::Progress recorder() {
        return [this](double value) { reported.push_back(value); };
    }

    MediaFiles& media = MediaFiles::shared();
    std::filesystem::path work;
    // GoogleTest builds a new fixture for each test, so a cancel in one test does not reach the
    // next.
    JobControl control;
    std::vector<double> reported;
};

TEST_F(JoinSplitTest, JoinFitsEveryVideoIntoOneShapeWithSoundThroughout) {
    auto joined = MediaEngine::join({media.video(), media.silentVideo(), media.portrait()}, work, control, recorder());
    EXPECT_EQ(joined, work / "joined-video.mp4");
    // Three inputs give n / 4 for n = 1 to 3. The last quarter is left for the concat step, which
    // reports nothing itself.
    EXPECT_THAT(reported, ElementsAre(0.25, 0.5, 0.75));
    // The segments and the list stay beside the result; join does not remove them.
    EXPECT_EQ(itemsOf(work), (std::vector<std::string>{"join.txt", "joined-video.mp4", "segment-0.mp4", "segment-1.mp4",
                                                       "segment-2.mp4"}));
    EXPECT_EQ(readFile(work / "join.txt"), "file 'segment-0.mp4'\nfile 'segment-1.mp4'\nfile 'segment-2.mp4'\n");

    auto video = streamOf(joined, "video");
    auto audio = streamOf(joined, "audio");
    // This has to be an ASSERT, because the lines below dereference both streams.
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(video->codec, "h264");
    EXPECT_EQ(video->width, 1280);
    EXPECT_EQ(video->height, 720);
    EXPECT_EQ(audio->codec, "aac");
    // The clips add up to 7 s. The tolerance allows for video frames and audio packets that do not
    // end exactly on a cut.
    EXPECT_NEAR(video->duration, 7, 0.3);
    EXPECT_NEAR(audio->duration, 7, 0.3);  // the silent video got a silent track

    // The portrait clip (from 5 s on) is fitted between black bars.
    auto frame = root / "frame.png";
    // Second 6 lies inside the portrait clip, which runs from 5 s to 7 s.
    testing::runFfmpeg({"-ss", "6", "-i", joined.string(), "-frames:v", "1", "-update", "1", frame.string()});
    auto pixels = testing::loaded(frame);
    // A clip taller than wide, scaled to a height of 720, is less than 720 wide, so each bar is
    // over 280 pixels. Columns 20 and 1260 are therefore in the bars and 640 is in the picture.
    // The tolerance of 24 allows for lossy coding.
    EXPECT_TRUE(testing::near(testing::pixel(pixels, 20, 360), {0, 0, 0}, 24));
    EXPECT_TRUE(testing::near(testing::pixel(pixels, 1260, 360), {0, 0, 0}, 24));
    EXPECT_FALSE(testing::near(testing::pixel(pixels, 640, 360), {0, 0, 0}, 24));
}

TEST_F(JoinSplitTest, JoinStopsBetweenSegments) {
    auto cancelAfterFirst = [this](double) { control.cancel(); };
    EXPECT_THROW(MediaEngine::join({media.silentVideo(), media.video()}, work, control, cancelAfterFirst), CancellationError);
    // The first segment is kept, and neither join.txt nor a second segment exists when the job
    // stops.
    EXPECT_EQ(itemsOf(work), std::vector<std::string>{"segment-0.mp4"});
}

TEST_F(JoinSplitTest, JoinArgumentsAddSilenceOnlyWhenThereIsNoSound) {
    const std::vector<std::string> h264{"-c:v", "libx264"};
    auto withSound = MediaEngine::segmentArguments("/m/a.mp4", true, "/w/segment-0.mp4", h264);
    // Size, frame rate, pixel format and audio layout are forced to the same values for each
    // segment, because the concat step copies streams without encoding again. For example,
    // 1080x1920 shrinks to 405x720 and is then padded to 1280x720.
    EXPECT_EQ(withSound, (std::vector<std::string>{
                             "-nostdin", "-v", "error", "-i", "/m/a.mp4", "-vf",
                             "scale=1280:720:force_original_aspect_ratio=decrease,pad=1280:720:(ow-iw)/2:(oh-ih)/2,setsar=1",
                             "-r", "30", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ar", "48000", "-ac",
                             "2", "-shortest", "/w/segment-0.mp4"}));
    auto silent = MediaEngine::segmentArguments("/m/b.mp4", false, "/w/segment-1.mp4", h264);
    // Five arguments come first, up to the input path, so the silence is the second input.
    // anullsrc never ends by itself; -shortest stops it with the video.
    EXPECT_EQ(std::vector<std::string>(silent.begin() + 5, silent.begin() + 9),
              (std::vector<std::string>{"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo"}));
    // With -safe 1 ffmpeg refuses absolute paths in the list, which is why join.txt holds bare
    // segment names.
    EXPECT_EQ(MediaEngine::concatArguments("/w/join.txt", "/w/joined-video.mp4"),
              (std::vector<std::string>{"-nostdin", "-v", "error", "-f", "concat", "-safe", "1", "-i", "/w/join.txt", "-c",
                                        "copy", "-movflags", "+faststart", "/w/joined-video.mp4"}));
}

TEST_F(JoinSplitTest, SplitCutsClipsBetweenTheSortedTimes) {
    struct Case {
        std::string times;
        std::vector<double> lengths;
    };
    // N times make N + 1 clips. The video is 12 s long, so cuts at 5 and 10 give 5, 5 and 2 s,
    // whatever the order of the times or the blanks around them.
    const Case cases[] = {{"5, 10", {5, 5, 2}}, {" 10 ,\t5", {5, 5, 2}}, {"3,6,9", {3, 3, 3, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.times);
        ConversionOptions options;
        options.tool = FileTool::splitVideo;
        options.splitPoints = c.times;
        reported.clear();
        auto folder = MediaEngine::split(media.longVideo(), options, work, control, recorder());
        EXPECT_EQ(folder, work / "long-clips");
        std::vector<std::string> names;
        std::vector<double> expectedProgress;
        for (std::size_t n = 1; n <= c.lengths.size(); ++n) {
            names.push_back("clip-" + std::to_string(n) + ".mp4");
            // Unlike join, split ends at 1: three clips report 1/3, 2/3 and 1. The vectors are
            // compared exactly, so split has to arrive at the same doubles as this division.
            expectedProgress.push_back(static_cast<double>(n) / static_cast<double>(c.lengths.size()));
            auto clip = folder / names.back();
            EXPECT_NEAR(MediaProbe::read(clip).duration, c.lengths[n - 1], 0.3) << names.back();
            EXPECT_EQ(streamOf(clip, "video")->codec, "h264");
        }
        EXPECT_EQ(itemsOf(folder), names);
        EXPECT_EQ(reported, expectedProgress);
        // Removed so that the next case lists just its own clips.
        std::filesystem::remove_all(folder);
    }
}

TEST_F(JoinSplitTest, SplitTimesMustBeUniqueAndInsideTheVideo) {
    std::string many;
    // The 101 times end at 10.1, well inside 30 s, so their number is the reason for the refusal.
    // One hundred is the largest count accepted.
    for (int i = 1; i <= 101; ++i) many += (i > 1 ? "," : "") + std::to_string(i * 0.1);
    std::string hundred;
    for (int i = 1; i <= 100; ++i) hundred += (i > 1 ? "," : "") + std::to_string(i * 0.1);
    struct Case {
        std::string text;
        double duration;
        bool valid;
    };
    // Both ends are excluded: 0 and 30 are refused for a 30 s video, 29.9 passes. An empty piece,
    // as in "5,", fails the whole text instead of being skipped.
    const Case cases[] = {
        {"5, 10", 30, true}, {"10, 5", 30, true}, {"29.9", 30, true}, {hundred, 30, true}, {"+2", 30, true},
        {"5, 5", 30, false}, {"5,", 30, false},   {",5", 30, false},  {"0", 30, false},    {"30", 30, false},
        {"-1", 30, false},   {many, 30, false},   {"", 30, false},    {"5 s", 30, false},  {"nan", 30, false},
        {"5", 0, false},     {"1;2", 30, false},
    };
    for (const auto& c : cases) {
        std::string got;
        try {
            MediaEngine::splitTimes(c.text, c.duration);
        } catch (const VarnelError& error) {
            got = error.what();
        }
        EXPECT_EQ(got, c.valid ? "" : texts::kSplitTimes) << c.text;
    }
    // The order is by number, not by text, which would put 10 before 2.5.
    EXPECT_THAT(MediaEngine::splitTimes("10, 2.5,7", 30), ElementsAre(2.5, 7, 10));

    // A file without a usable duration makes nothing.
    ConversionOptions options;
    options.splitPoints = "1";
    EXPECT_THROW(MediaEngine::split(file("fake.mp4", "no video"), options, work, control, {}), VarnelError);
    // Not even the clips folder is created before the failure.
    EXPECT_TRUE(itemsOf(work).empty());
}

TEST_F(JoinSplitTest, SplitStopsBetweenClips) {
    ConversionOptions options;
    options.splitPoints = "4, 8";
    auto cancelAfterFirst = [this](double) { control.cancel(); };
    EXPECT_THROW(MediaEngine::split(media.longVideo(), options, work, control, cancelAfterFirst), CancellationError);
    // Two times would make three clips. The finished first clip stays on disk after the cancel.
    EXPECT_EQ(itemsOf(work / "long-clips"), std::vector<std::string>{"clip-1.mp4"});
}

}  // namespace
}  // namespace varnel
