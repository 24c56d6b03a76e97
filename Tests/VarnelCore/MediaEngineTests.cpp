/*
 * Runs the media engine on short clips and judges it by the files it writes, read back after each
 * run. The fixture's convert() ties together a test's own work folder, its JobControl and the list
 * of progress values, then returns the output path for probing. The source clips are shared by the
 * whole program and made on first use, so tests only read or copy them. The last fixture hides
 * ffmpeg through the environment, which belongs to the process, and has to undo that afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "ImageFixtures.h"
#include "MediaFixtures.h"
#include "TempFolder.h"
#include "VarnelCore/MediaEngine.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel {
namespace {

using testing::MediaFiles;
using testing::probeStreams;
using testing::streamOf;
using testing::TempFolderTest;

// Still far smaller than the changes under test: a double speed run that left the 3 s clip alone
// would miss the expected 1.5 s by five times this.
constexpr double kSlack = 0.3;  // encoders round lengths to whole frames and packets

class MediaEngineTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        work = folder("work");
    }
    // Progress is appended to `reported`, which lasts for the whole test, so a test with several
    // runs clears it when the values of one run matter. An exception from the engine goes straight
    // to the caller, and no path comes back.
    std::filesystem::path convert(const std::filesystem::path& input, const ConversionOptions& options,
                                  const std::string& outputName) {
        std::filesystem::path output = work / outputName;
        MediaEngine::convert(input, options, output, control, [this](double value) { reported.push_back(value); });
        return output;
    }
    std::vector<std::string> workItems() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(work)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    MediaFiles& media = MediaFiles::shared();
    std::filesystem::path work;
    // GoogleTest builds a new fixture object for each test, so a cancel in one can't stop another.
    JobControl control;
    std::vector<double> reported;
};

// The format field keeps its default; the cases below pick the container through the extension of
// the output name.
ConversionOptions defaultOptionsFor(FileTool tool) {
    ConversionOptions options;
    options.tool = tool;
    return options;
}

TEST_F(MediaEngineTest, ProbeReadsLengthStreamsAndShownSize) {
    auto fifo = root / "pipe.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::filesystem::path file;
        double duration;
        bool audio;
        bool video;
        std::optional<MediaProbe::DisplaySize> size;
    };
    // The turned clip holds 160x96 frames plus a quarter turn, so its size must come out swapped.
    // Rows without streams expect an empty probe and no exception: a throw from read() would end
    // the test.
    const Case cases[] = {
        {media.video(), 3, true, true, MediaProbe::DisplaySize{160, 96}},
        {media.silentVideo(), 2, false, true, MediaProbe::DisplaySize{160, 96}},
        {media.portrait(), 2, true, true, MediaProbe::DisplaySize{96, 160}},
        {media.turned(), 3, true, true, MediaProbe::DisplaySize{96, 160}},
        {media.tone(), 3, true, false, std::nullopt},
        {file("notes.mp4", "not a video at all"), 0, false, false, std::nullopt},
        {root / "missing.mp4", 0, false, false, std::nullopt},
        {fifo, 0, false, false, std::nullopt},  // read, it would block for a writer
        {folder("folder.mp4"), 0, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        MediaProbe probe = MediaProbe::read(c.file);
        EXPECT_NEAR(probe.duration, c.duration, 0.1) << c.file;
        EXPECT_EQ(probe.hasAudio, c.audio) << c.file;
        EXPECT_EQ(probe.hasVideo, c.video) << c.file;
        EXPECT_EQ(probe.videoSize, c.size) << c.file;
    }
}

// Each tool on a fixture, its output read back with ffprobe.
TEST_F(MediaEngineTest, ToolsWriteWhatTheyPromise) {
    struct Case {
        std::string name;
        std::filesystem::path input;
        FileTool tool;
        std::string output;
        std::function<void(ConversionOptions&)> set;
        std::string videoCodec;  // "" when the output has no picture
        std::string audioCodec;  // "" when the output has no sound
        int width;               // 0: not checked
        int height;
        double duration;  // of the output, -1: not checked
        int channels = 0;
    };
    auto none = [](ConversionOptions&) {};
    // The expected numbers follow from the fixtures. Trimming 0.5 to 2 leaves 1.5 s, and speed 0.5
    // stretches 2 s to 4 s. The 1000x20 clip shrinks in proportion to 800x16. A 16:9 crop of
    // 151x93 is 151 wide and 84.9 high, cut to the even 150x84. The rectangle takes half of each
    // shown side of the turned clip, 96x160 to 48x80; on the stored frame it would be 80x48. The
    // padded tone lasts 4 s, and 2 s remain without its silent ends.
    const Case cases[] = {
        {"video to mp4", media.video(), FileTool::convert, "a.mp4", none, "h264", "aac", 160, 96, 3},
        {"video to webm", media.video(), FileTool::convert, "a.webm", none, "vp9", "opus", 160, 96, 3},
        {"video to mp3", media.video(), FileTool::convert, "a.mp3", none, "", "mp3", 0, 0, 3},
        {"silent video to mov", media.silentVideo(), FileTool::compress, "a.mov", none, "h264", "", 160, 96, 2},
        {"portrait to mkv", media.portrait(), FileTool::convert, "a.mkv", none, "h264", "aac", 96, 160, 2},
        {"turned video comes out upright", media.turned(), FileTool::convert, "t.mp4", none, "h264", "aac", 96, 160, 3},
        {"gif at most 800 wide", media.wide(), FileTool::convert, "w.gif", none, "gif", "", 800, 16, -1},
        {"small gif keeps its width", media.portrait(), FileTool::convert, "p.gif", none, "gif", "", 96, 160, -1},
        {"odd sizes become even", media.odd(), FileTool::convert, "o.mp4", none, "h264", "", 150, 92, 1},
        {"tone to m4a", media.tone(), FileTool::compress, "t.m4a", none, "", "aac", 0, 0, 3},
        {"tone to ogg", media.tone(), FileTool::convert, "t.ogg", none, "", "vorbis", 0, 0, 3},
        {"tone to aiff", media.tone(), FileTool::convert, "t.aiff", none, "", "pcm_s16be", 0, 0, 3},
        {"trim video", media.video(), FileTool::trim, "tr.mp4",
         [](ConversionOptions& o) { o.start = 0.5; o.end = 2; }, "h264", "aac", 160, 96, 1.5},
        {"trim audio", media.tone(), FileTool::trim, "tr.mp3",
         [](ConversionOptions& o) { o.start = 1; o.end = 2.5; }, "", "mp3", 0, 0, 1.5},
        {"double speed", media.video(), FileTool::speed, "s.mp4", [](ConversionOptions& o) { o.speed = 2; }, "h264", "aac",
         160, 96, 1.5},
        {"half speed without sound", media.silentVideo(), FileTool::speed, "h.mp4",
         [](ConversionOptions& o) { o.speed = 0.5; }, "h264", "", 160, 96, 4},
        {"mute", media.video(), FileTool::mute, "m.mp4", none, "h264", "", 160, 96, 3},
        {"metadata", media.video(), FileTool::metadata, "md.mp4", none, "h264", "aac", 160, 96, 3},
        {"two channels", media.tone(), FileTool::channels, "c.wav", [](ConversionOptions& o) { o.channels = 2; }, "",
         "pcm_s16le", 0, 0, 3, 2},
        {"normalize", media.tone(), FileTool::normalize, "n.flac", none, "", "flac", 0, 0, 3},
        {"edge silence shortens", media.paddedTone(), FileTool::silence, "si.wav", none, "", "pcm_s16le", 0, 0, 2},
        {"ratio crop", media.video(), FileTool::crop, "rc.mp4", [](ConversionOptions& o) { o.aspect = "1:1"; }, "h264",
         "aac", 96, 96, 3},
        {"ratio crop of odd frame", media.odd(), FileTool::crop, "oc.mp4", [](ConversionOptions& o) { o.aspect = "16:9"; },
         "h264", "", 150, 84, 1},
        {"rectangle crop of turned video", media.turned(), FileTool::crop, "tc.mp4",
         [](ConversionOptions& o) { o.cropRect = NormalizedCrop{0.5, 0, 0.5, 0.5}; }, "h264", "aac", 48, 80, 3},
        {"snapshot", media.video(), FileTool::snapshot, "shot.png", [](ConversionOptions& o) { o.start = 1; }, "png", "",
         160, 96, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionOptions options = defaultOptionsFor(c.tool);
        c.set(options);
        // Values of an earlier case would otherwise fail the snapshot check below, which expects
        // an empty list.
        reported.clear();
        auto output = convert(c.input, options, c.output);
        auto streams = probeStreams(output);
        auto find = [&](const std::string& type) -> const testing::ProbedStream* {
            for (const auto& stream : streams) {
                if (stream.type == type) return &stream;
            }
            return nullptr;
        };
        const testing::ProbedStream* video = find("video");
        const testing::ProbedStream* audio = find("audio");
        // A missing stream counts as "", so an expected "" proves that the output has no such
        // stream. For mute this is the real check.
        EXPECT_EQ(video ? video->codec : "", c.videoCodec);
        EXPECT_EQ(audio ? audio->codec : "", c.audioCodec);
        if (c.width > 0 && video) {
            EXPECT_EQ(video->width, c.width);
            EXPECT_EQ(video->height, c.height);
        }
        if (c.duration >= 0) {
            EXPECT_NEAR(MediaProbe::read(output).duration, c.duration, kSlack);
        }
        if (c.channels > 0 && audio) {
            EXPECT_EQ(audio->channels, c.channels);
        }
        // A short run may report nothing, and then this loop checks nothing.
        // ProgressIsReportedWhileConverting demands values from a 12 s clip.
        for (double value : reported) {
            EXPECT_GE(value, 0.02);
            EXPECT_LE(value, 0.98);
        }
        if (c.tool == FileTool::snapshot) {
            EXPECT_TRUE(reported.empty());
        }
    }
}

TEST_F(MediaEngineTest, ProgressIsReportedWhileConverting) {
    convert(media.longVideo(), defaultOptionsFor(FileTool::convert), "long.mkv");
    ASSERT_FALSE(reported.empty());
    for (double value : reported) {
        EXPECT_GE(value, 0.02);
        EXPECT_LE(value, 0.98);
    }
    EXPECT_GT(reported.back(), 0.5);
}

TEST_F(MediaEngineTest, SnapshotLandsUnderItsExactNameWhateverItHolds) {
    // ffmpeg's image writer would otherwise put "clip 1-snapshot.png" there.
    for (std::string stem : {"clip %d", "frame %03d"}) {
        auto input = root / (stem + ".mp4");
        std::filesystem::copy_file(media.video(), input);
        auto options = defaultOptionsFor(FileTool::snapshot);
        options.start = 0.5;
        convert(input, options, stem + "-snapshot.png");
        // Compares the whole folder, so a file under an expanded name, such as "frame
        // 001-snapshot.png" for "%03d", fails the test.
        EXPECT_EQ(workItems(), std::vector<std::string>{stem + "-snapshot.png"});
        // The next round expects its own file alone in the folder.
        std::filesystem::remove(work / (stem + "-snapshot.png"));
    }
}

TEST_F(MediaEngineTest, AudioVideoKeepsTheAudioLengthAndRemovesItsCover) {
    auto options = defaultOptionsFor(FileTool::audioVideo);
    // Odd on both sides, so the even sizes checked below can only come from the engine's rounding:
    // 121 to 120 and 67 to 66.
    options.coverImage = testing::saved(testing::solid(121, 67, testing::kBlue), root / "cover.png");
    auto output = convert(media.tone(), options, "tone-audioVideo.mp4");
    auto video = streamOf(output, "video");
    auto audio = streamOf(output, "audio");
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(video->codec, "h264");
    EXPECT_EQ(video->width, 120);  // made even
    EXPECT_EQ(video->height, 66);
    EXPECT_EQ(audio->codec, "aac");
    EXPECT_NEAR(audio->duration, 3, kSlack);
    EXPECT_EQ(workItems(), std::vector<std::string>{"tone-audioVideo.mp4"});

    // A failed run removes the cover too.
    auto broken = file("broken.mp3", std::string(4096, 'z'));
    EXPECT_THROW(convert(broken, options, "broken-audioVideo.mp4"), VarnelError);
    // Looks just for cover names, since a failed run may leave a partial output that this test
    // doesn't judge.
    for (const auto& name : workItems()) EXPECT_EQ(name.find("cover-"), std::string::npos) << name;

    options.coverImage.reset();
    try {
        convert(media.tone(), options, "again.mp4");
        ADD_FAILURE() << "no cover, no video";
    } catch (const VarnelError& error) {
        EXPECT_STREQ(error.what(), texts::kNoCoverImage);
    }
}

TEST_F(MediaEngineTest, FfmpegFailuresAndStopsPassOn) {
    auto broken = file("broken.mp4", std::string(4096, 'z'));
    // Must run before cancel(): the three runs share one control, and afterwards this one could
    // end as cancelled instead of with ffmpeg's failure.
    EXPECT_THROW(convert(broken, defaultOptionsFor(FileTool::convert), "b.mp4"), VarnelError);
    control.cancel();
    EXPECT_THROW(convert(media.video(), defaultOptionsFor(FileTool::convert), "c.mp4"), CancellationError);
    EXPECT_THROW(convert(media.tone(), defaultOptionsFor(FileTool::convert), "c.wav"), CancellationError);
}

// Setting the sandbox variable limits the lookup to the test program's folder.
class MissingFfmpegTest : public MediaEngineTest {
protected:
    // Clips can still be made with the variable set, because ffmpegProgram() drops it from its own
    // copy of the environment.
    void SetUp() override {
        MediaEngineTest::SetUp();
        ::setenv("APP_SANDBOX_CONTAINER_ID", "tests", 1);
    }
    // A variable left set would hide ffmpeg from later tests. GoogleTest calls TearDown after a
    // failed ASSERT as well.
    void TearDown() override {
        ::unsetenv("APP_SANDBOX_CONTAINER_ID");
        MediaEngineTest::TearDown();
    }
    // Returns the message as a std::string, which outlives the exception. An exception of an
    // unrelated type reaches GoogleTest and fails the test.
    template <typename Call>
    std::string failureOf(Call call) {
        try {
            call();
        } catch (const VarnelError& error) {
            return error.what();
        }
        return "no error";
    }
};

TEST_F(MissingFfmpegTest, EachOperationSaysSo) {
    auto input = root / "clip.mp4";
    std::filesystem::copy_file(media.video(), input);
    // If an ffmpeg were still found, the calls below would do real work and their results would
    // prove nothing.
    ASSERT_FALSE(LocalProcess::ffmpeg());
    EXPECT_EQ(failureOf([&] { convert(input, defaultOptionsFor(FileTool::convert), "a.mp4"); }),
              texts::kMediaEngineMissingRebuild);
    EXPECT_EQ(failureOf([&] { MediaEngine::join({input, input}, work, control, {}); }),
              texts::kMediaEngineMissingForJoin);
    auto split = defaultOptionsFor(FileTool::splitVideo);
    // One second lies inside the 3 s clip, so the split point itself gives no cause to fail.
    split.splitPoints = "1";
    EXPECT_EQ(failureOf([&] { MediaEngine::split(input, split, work, control, {}); }),
              texts::kMediaEngineMissingRebuild);
}

}  // namespace
}  // namespace varnel
