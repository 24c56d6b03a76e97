/*
 * Builds ffmpeg argument lists from hand-made probes, options and encoder sets and compares them
 * with the expected text; no encode is run. A probe and options go into MediaEngine::command,
 * which returns the arguments and the duration that progress is measured against. Choices it
 * cannot carry out are thrown as VarnelError, and the tables hold the message in place of the
 * arguments. The last tests cover MediaArguments, whose number forms, such as 5.0, also appear in
 * the lists.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VarnelCore/MediaArguments.h"
#include "VarnelCore/MediaEngine.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel {
namespace {

using Arguments = std::vector<std::string>;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Not;

// The two sets differ in libx264 alone. The second does not name h264_videotoolbox either, so that
// encoder is chosen because libx264 is absent, not because it was found.
const std::set<std::string> kWithX264{"aac", "libx264", "libmp3lame"};
const std::set<std::string> kWithoutX264{"aac", "libmp3lame"};
// The tables also compare a case's input with kVideo to pick the matching probe, so a new input
// path needs its own choice of probe.
const std::filesystem::path kVideo = "/media/in/clip.mov";
const std::filesystem::path kAudio = "/media/in/song.wav";

// The fields are filled by position: duration, has audio, has video, display size. Swapping the
// two flags in MediaProbe would still compile and would change what these helpers mean.
MediaProbe videoProbe(double duration = 10, std::int64_t width = 1920, std::int64_t height = 1080) {
    return MediaProbe{duration, true, true, MediaProbe::DisplaySize{width, height}};
}
MediaProbe audioProbe(double duration = 10) { return MediaProbe{duration, true, false, std::nullopt}; }

// The default quality of 0.82 leads to CRF 19 and 192k audio in the expected lists below.
ConversionOptions optionsFor(FileTool tool, double quality = 0.82) {
    ConversionOptions options;
    options.tool = tool;
    options.quality = quality;
    return options;
}

// Gives "" when the command is accepted, so an empty message in a table means that the case
// passes. libx264 is available in each call.
std::string failureOf(const std::filesystem::path& input, const ConversionOptions& options,
                      const std::filesystem::path& output, const MediaProbe& probe) {
    try {
        MediaEngine::command(input, options, output, probe, kWithX264);
    } catch (const VarnelError& error) {
        return error.what();
    }
    return "";
}

// The value that follows `flag`, or "" when the flag is absent.
std::string after(const Arguments& arguments, const std::string& flag) {
    // Writing i + 1 on the left avoids wrapping below zero for an empty list and skips a flag in
    // last place, which has no value. The first match wins, so with two inputs "-i" gives the
    // first.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == flag) return arguments[i + 1];
    }
    return "";
}

TEST(MediaCommand, VideoToMP4MatchesTheWorkedExample) {
    auto command = MediaEngine::command(kVideo, optionsFor(FileTool::convert), "/work/clip.mp4", videoProbe(7), kWithX264);
    // The scale filter rounds each side down to an even number, for example 1081 to 1080, since
    // yuv420p with libx264 needs even sides. -progress pipe:1 sends progress lines to standard
    // output.
    EXPECT_THAT(command.arguments,
                ElementsAreArray(Arguments{"-nostdin", "-v", "error", "-progress", "pipe:1", "-i", kVideo.string(), "-vf",
                                           "scale=trunc(iw/2)*2:trunc(ih/2)*2", "-c:v", "libx264", "-preset", "fast",
                                           "-crf", "19", "-pix_fmt", "yuv420p", "-c:a", "aac", "-movflags", "+faststart",
                                           "/work/clip.mp4"}));
    EXPECT_EQ(command.duration, 7);
}

TEST(MediaCommand, TrimmedMP3MatchesTheWorkedExample) {
    auto options = optionsFor(FileTool::trim);
    options.start = 1.5;
    options.end = 4;
    auto command = MediaEngine::command("/media/song.mp3", options, "/work/song-trim.mp3", audioProbe(9), kWithX264);
    // ffmpeg gets a length and not an end time: 4 - 1.5 = 2.5. The same 2.5 is the duration for
    // progress, because the output is that long and not the 9 s of the input.
    EXPECT_THAT(command.arguments,
                ElementsAreArray(Arguments{"-nostdin", "-v", "error", "-progress", "pipe:1", "-i", "/media/song.mp3", "-ss",
                                           "1.5", "-t", "2.5", "-vn", "-c:a", "libmp3lame", "-b:a", "192k",
                                           "/work/song-trim.mp3"}));
    EXPECT_EQ(command.duration, 2.5);
}

TEST(MediaCommand, PathsGivenToFfmpegAreAbsolute) {
    // A relative name that starts with a dash could be read as an option. The absolute path starts
    // with a slash, which rules that out.
    auto command = MediaEngine::command("-i.mov", optionsFor(FileTool::convert), "out.mp4", videoProbe(), kWithX264);
    auto cwd = std::filesystem::current_path();
    EXPECT_EQ(after(command.arguments, "-i"), (cwd / "-i.mov").string());
    EXPECT_EQ(command.arguments.back(), (cwd / "out.mp4").string());
}

TEST(MediaCommand, EncoderQualityFollowsTheTableWithAndWithoutLibx264) {
    struct Case {
        double quality;
        std::string crf;
        std::string videoToolboxQuality;
    };
    // CRF is 38 - 22 * quality with the fraction dropped: 0.82 gives 19.96 and so 19, 0.7 gives
    // 22.6 and so 22. The VideoToolbox column fits 20 + 55 * quality in the same way: 0.82 gives
    // 65.1 and so 65. The scales run in opposite directions: a lower CRF is better, a higher -q:v
    // is better.
    const Case cases[] = {{0.1, "35", "25"}, {0.68, "23", "57"}, {0.7, "22", "58"}, {0.82, "19", "65"}, {1, "16", "75"}};
    for (const auto& c : cases) {
        EXPECT_THAT(MediaEngine::h264Arguments(kWithX264, c.quality, false),
                    ElementsAreArray(Arguments{"-c:v", "libx264", "-preset", "fast", "-crf", c.crf}))
            << c.quality;
        EXPECT_THAT(MediaEngine::h264Arguments(kWithX264, c.quality, true),
                    ElementsAreArray(Arguments{"-c:v", "libx264", "-tune", "stillimage", "-preset", "fast", "-crf", c.crf}));
        // The still image flag is true here but adds nothing, because -tune belongs to libx264.
        EXPECT_THAT(MediaEngine::h264Arguments(kWithoutX264, c.quality, true),
                    ElementsAreArray(Arguments{"-c:v", "h264_videotoolbox", "-q:v", c.videoToolboxQuality}));
        auto command = MediaEngine::command(kVideo, optionsFor(FileTool::compress, c.quality), "/w/clip-compress.mp4",
                                            videoProbe(), kWithoutX264);
        EXPECT_EQ(after(command.arguments, "-c:v"), "h264_videotoolbox");
        EXPECT_EQ(after(command.arguments, "-q:v"), c.videoToolboxQuality);
    }
}

TEST(MediaCommand, CodecArgumentsByOutput) {
    struct Case {
        std::filesystem::path input;
        std::string output;
        double quality;
        Arguments codecs;  // everything after the filters, before the output path
    };
    const Arguments h264{"-c:v", "libx264", "-preset", "fast", "-crf", "19", "-pix_fmt", "yuv420p", "-c:a", "aac"};
    // Faststart moves the index to the front of the file. Of the H.264 outputs below, mp4 and mov
    // get it, mkv and m4v do not.
    auto withFaststart = h264;
    withFaststart.insert(withFaststart.end(), {"-movflags", "+faststart"});
    // The audio bit rate changes just above 0.7: 0.71 still gets 192k, 0.7 gets 96k. An empty list
    // means that no codec is named and ffmpeg chooses by itself, as for gif, for audio into mp4
    // and for the upper-case MP3.
    const Case cases[] = {
        {kAudio, "mp3", 0.82, {"-c:a", "libmp3lame", "-b:a", "192k"}},
        {kAudio, "mp3", 0.71, {"-c:a", "libmp3lame", "-b:a", "192k"}},
        {kAudio, "mp3", 0.7, {"-c:a", "libmp3lame", "-b:a", "96k"}},  // Compress runs at 0.7
        {kAudio, "m4a", 0.82, {"-c:a", "aac", "-b:a", "192k"}},
        {kAudio, "m4a", 0.5, {"-c:a", "aac", "-b:a", "96k"}},
        {kAudio, "wav", 0.82, {"-c:a", "pcm_s16le"}},
        {kAudio, "flac", 0.82, {"-c:a", "flac"}},
        {kAudio, "ogg", 0.82, {"-c:a", "libvorbis"}},
        {kAudio, "aiff", 0.82, {"-c:a", "pcm_s16be"}},
        {kVideo, "mp3", 0.82, {"-c:a", "libmp3lame", "-b:a", "192k"}},  // the audio rows whatever the input
        {kVideo, "wav", 0.82, {"-c:a", "pcm_s16le"}},
        {kVideo, "gif", 0.82, {}},
        {kVideo, "webm", 0.82, {"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "32", "-c:a", "libopus"}},
        {kVideo, "mkv", 0.82, h264},
        {kVideo, "m4v", 0.82, h264},
        {kVideo, "mp4", 0.82, withFaststart},
        {kVideo, "mov", 0.82, withFaststart},
        {kAudio, "mp4", 0.82, {}},
        {kAudio, "MP3", 0.82, {}},  // the extension is compared exactly
    };
    for (const auto& c : cases) {
        bool video = c.input == kVideo;
        auto command = MediaEngine::command(c.input, optionsFor(FileTool::convert, c.quality), "/w/out." + c.output,
                                            video ? videoProbe() : audioProbe(), kWithX264);
        const auto& arguments = command.arguments;
        // Header (7), then -vn or a filter, then the codecs.
        std::size_t from = 7;
        if (from < arguments.size() && arguments[from] == "-vn") from += 1;
        if (from < arguments.size() && arguments[from] == "-vf") from += 2;
        // The last argument is the output path and is left out. When no codecs are named, the
        // range is empty.
        Arguments codecs(arguments.begin() + static_cast<std::ptrdiff_t>(from), arguments.end() - 1);
        EXPECT_EQ(codecs, c.codecs) << c.input << " → " << c.output << " at " << c.quality;
    }
}

TEST(MediaCommand, ScalingDependsOnTheOutput) {
    auto toGif = MediaEngine::command(kVideo, optionsFor(FileTool::convert), "/w/clip.gif", videoProbe(), kWithX264);
    // The width is capped at 800 and never enlarged; -1 keeps the shape, so 1920x1080 becomes
    // 800x450. The single quotes stop the comma inside min() from ending the filter.
    EXPECT_EQ(after(toGif.arguments, "-vf"), "fps=12,scale='min(800,iw)':-1:flags=lanczos");
    auto toMP3 = MediaEngine::command(kVideo, optionsFor(FileTool::convert), "/w/clip.mp3", videoProbe(), kWithX264);
    EXPECT_THAT(toMP3.arguments, Contains("-vn"));
    EXPECT_THAT(toMP3.arguments, Not(Contains("-vf")));
    auto toWebM = MediaEngine::command(kVideo, optionsFor(FileTool::convert), "/w/clip.webm", videoProbe(), kWithX264);
    EXPECT_EQ(after(toWebM.arguments, "-vf"), "scale=trunc(iw/2)*2:trunc(ih/2)*2");
    // Faststart is an option of the mp4 and mov family and has no place in a WebM command.
    EXPECT_THAT(toWebM.arguments, Not(Contains("-movflags")));
    auto audio = MediaEngine::command(kAudio, optionsFor(FileTool::convert), "/w/song.flac", audioProbe(), kWithX264);
    EXPECT_THAT(audio.arguments, Not(Contains("-vf")));
}

TEST(MediaCommand, ToolArgumentsAndFilters) {
    struct Case {
        FileTool tool;
        std::filesystem::path input;
        std::string output;
        Arguments expected;  // after the header and the input
    };
    // silenceremove is set here to trim the start alone. The filter chain therefore trims,
    // reverses the sound, trims what was the end, and reverses it back.
    const std::string silence = "silenceremove=start_periods=1:start_duration=0.05:start_threshold=-45dB";
    const Case cases[] = {
        {FileTool::metadata, kAudio, "m4a", {"-vn", "-map_metadata", "-1", "-map_chapters", "-1", "-c:a", "aac", "-b:a", "192k"}},
        {FileTool::mute, kVideo, "gif", {"-an", "-vf", "fps=12,scale='min(800,iw)':-1:flags=lanczos"}},
        {FileTool::normalize, kAudio, "wav", {"-vn", "-af", "loudnorm=I=-16:TP=-1.5:LRA=11", "-c:a", "pcm_s16le"}},
        {FileTool::silence, kAudio, "flac",
         {"-vn", "-af", silence + ",areverse," + silence + ",areverse", "-c:a", "flac"}},
    };
    for (const auto& c : cases) {
        auto command = MediaEngine::command(c.input, optionsFor(c.tool), "/w/out." + c.output,
                                            c.input == kVideo ? videoProbe() : audioProbe(), kWithX264);
        // Unlike the codec test, this range keeps -vn, -an and the filters, so their order
        // relative to the codecs is checked too.
        Arguments middle(command.arguments.begin() + 7, command.arguments.end() - 1);
        EXPECT_EQ(middle, c.expected) << text(c.tool);
    }
}

TEST(MediaCommand, ChannelsAreTwoOnlyWhenAskedForTwo) {
    // Anything but 2 becomes mono: 5 and 0 are both accepted and give 1, where an unsupported
    // speed is refused.
    for (auto [channels, expected] : {std::pair{2, "2"}, {1, "1"}, {5, "1"}, {0, "1"}}) {
        auto options = optionsFor(FileTool::channels);
        options.channels = channels;
        auto command = MediaEngine::command(kAudio, options, "/w/song.wav", audioProbe(), kWithX264);
        EXPECT_EQ(after(command.arguments, "-ac"), expected) << channels;
    }
}

TEST(MediaCommand, SpeedShortensTheOutputAndItsProgress) {
    auto options = optionsFor(FileTool::speed);
    options.speed = 2;
    auto command = MediaEngine::command(kVideo, options, "/w/clip-speed.mp4", videoProbe(10), kWithX264);
    // 10 s at double speed lasts 5 s. Both the -t limit and the progress duration use the
    // shortened length; otherwise progress would stop at half.
    EXPECT_EQ(after(command.arguments, "-t"), "5.0");
    // Subtracting STARTPTS makes the timestamps start at zero before they are divided, so an input
    // that starts late does not keep its offset.
    EXPECT_EQ(after(command.arguments, "-vf"), "setpts=(PTS-STARTPTS)/2.0,scale=trunc(iw/2)*2:trunc(ih/2)*2");
    EXPECT_EQ(after(command.arguments, "-af"), "atempo=2.0");
    EXPECT_EQ(command.duration, 5);

    options.speed = 1.5;
    command = MediaEngine::command(kVideo, options, "/w/clip-speed.mp4", videoProbe(0), kWithX264);
    // A duration of 0 means unknown. Dividing it would give -t 0.0 and an empty output, so the
    // limit is left out.
    EXPECT_THAT(command.arguments, Not(Contains("-t")));  // no usable duration
    EXPECT_EQ(after(command.arguments, "-af"), "atempo=1.5");

    // 1.0 is refused as well, although it is a valid factor. NaN fails every ordered comparison,
    // so a check that just looks for too low or too high would let it through.
    for (double refused : {1.0, 0.0, 3.0, 0.25, std::nan("")}) {
        options.speed = refused;
        EXPECT_EQ(failureOf(kVideo, options, "/w/clip-speed.mp4", videoProbe()), texts::kSpeedChoice) << refused;
    }
}

TEST(MediaCommand, TrimAndSnapshotTimesMustLieInTheFile) {
    struct Case {
        FileTool tool;
        double start;
        double end;
        double duration;
        std::string message;  // "" when it passes
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The end may pass the duration slightly: 10.05 of 10 is accepted, 10.2 is not. The start has
    // no such margin and must lie below the duration, so 10 is refused. With a duration of 0 the
    // upper bounds drop out, but the end must still come after the start: 5 to 4 fails. Snapshot
    // looks at the start alone, so its end of 0 does no harm.
    const Case cases[] = {
        {FileTool::trim, 0, 10.05, 10, ""},
        {FileTool::trim, 0, 10.2, 10, texts::kEndOutsideFile},
        {FileTool::trim, 3, 3, 10, texts::kEndOutsideFile},
        {FileTool::trim, 3, 2, 10, texts::kEndOutsideFile},
        {FileTool::trim, 0, inf, 10, texts::kEndOutsideFile},
        {FileTool::trim, -0.5, 2, 10, texts::kStartOutsideFile},
        {FileTool::trim, 10, 10.05, 10, texts::kStartOutsideFile},
        {FileTool::trim, std::nan(""), 2, 10, texts::kStartOutsideFile},
        {FileTool::trim, 500, 9000, 0, ""},  // no usable duration: any order of times passes
        {FileTool::trim, 0, 1e9, 0, ""},
        {FileTool::trim, 5, 4, 0, texts::kEndOutsideFile},
        {FileTool::snapshot, 9.9, 0, 10, ""},
        {FileTool::snapshot, 10, 0, 10, texts::kStartOutsideFile},
        {FileTool::snapshot, -1, 0, 0, texts::kStartOutsideFile},
    };
    for (const auto& c : cases) {
        auto options = optionsFor(c.tool);
        options.start = c.start;
        options.end = c.end;
        std::string output = c.tool == FileTool::snapshot ? "/w/clip-snapshot.png" : "/w/clip-trim.mp4";
        EXPECT_EQ(failureOf(kVideo, options, output, videoProbe(c.duration)), c.message)
            << text(c.tool) << " " << c.start << "…" << c.end << " of " << c.duration;
    }
}

TEST(MediaCommand, SnapshotWritesOneFrameUnderItsExactName) {
    auto options = optionsFor(FileTool::snapshot);
    options.start = 2;
    auto command = MediaEngine::command(kVideo, options, "/w/clip %d-snapshot.png", videoProbe(), kWithX264);
    // Without -update 1 ffmpeg would take %d in an image name as a counter and write under another
    // name.
    EXPECT_THAT(command.arguments,
                ElementsAreArray(Arguments{"-nostdin", "-v", "error", "-progress", "pipe:1", "-i", kVideo.string(), "-ss",
                                           "2.0", "-frames:v", "1", "-update", "1", "/w/clip %d-snapshot.png"}));
    // One frame has no length to measure progress against, so the duration is 0.
    EXPECT_EQ(command.duration, 0);
    EXPECT_FALSE(MediaEngine::needsEncoders(kVideo, options, "/w/clip-snapshot.png"));
}

TEST(MediaCommand, RatioCropTexts) {
    struct Case {
        std::string aspect;
        double x;
        double y;
        std::string filter;  // or the message
    };
    const std::string invalid = texts::kInvalidCropRatio;
    // The largest area of the wanted shape is cut, with even sides. For 1:1 on 1920x1080 both
    // sides become 1080, and a position of 0.5 puts the left edge at (1920 - 1080) * 0.5 = 420.
    // Positions are held between 0 and 1, so 1.5 becomes 1.0 and -1 becomes 0.0; NaN also becomes
    // 0.0. Exactly two readable numbers must remain, and their ratio must be positive and finite:
    // 1e308 over 1e-308 overflows and is refused.
    const Case cases[] = {
        {"16:9", 0.5, 0.5,
         "crop='trunc(min(iw,ih*1.7777777777777777)/2)*2':'trunc(min(ih,iw/1.7777777777777777)/2)*2':'(iw-ow)*0.5':'(ih-oh)*0.5'"},
        {"1:1", 1.5, -1, "crop='trunc(min(iw,ih*1.0)/2)*2':'trunc(min(ih,iw/1.0)/2)*2':'(iw-ow)*1.0':'(ih-oh)*0.0'"},
        {"::4:3:", std::nan(""), 0.25,
         "crop='trunc(min(iw,ih*1.3333333333333333)/2)*2':'trunc(min(ih,iw/1.3333333333333333)/2)*2':'(iw-ow)*0.0':'(ih-oh)*0.25'"},
        {"2.35:1", 0, 1, "crop='trunc(min(iw,ih*2.35)/2)*2':'trunc(min(ih,iw/2.35)/2)*2':'(iw-ow)*0.0':'(ih-oh)*1.0'"},
        {"16:0", 0.5, 0.5, invalid},
        {"wide", 0.5, 0.5, invalid},
        {"", 0.5, 0.5, invalid},
        {"4:3:2", 0.5, 0.5, invalid},
        {"-4:3", 0.5, 0.5, invalid},
        {"x:4:3", 0.5, 0.5,  // a piece that does not read is dropped
         "crop='trunc(min(iw,ih*1.3333333333333333)/2)*2':'trunc(min(ih,iw/1.3333333333333333)/2)*2':'(iw-ow)*0.5':'(ih-oh)*0.5'"},
        {"inf:1", 0.5, 0.5, invalid},
        {"1e308:1e-308", 0.5, 0.5, invalid},
    };
    for (const auto& c : cases) {
        auto options = optionsFor(FileTool::crop);
        options.aspect = c.aspect;
        options.cropX = c.x;
        options.cropY = c.y;
        std::string got;
        try {
            auto command = MediaEngine::command(kVideo, options, "/w/clip-crop.mp4", videoProbe(), kWithX264);
            std::string filters = after(command.arguments, "-vf");
            // The crop text has commas of its own inside min(), so the cut is made at the last
            // ",scale=" and not at the first comma.
            got = filters.substr(0, filters.rfind(",scale="));
        } catch (const VarnelError& error) {
            got = error.what();
        }
        EXPECT_EQ(got, c.filter) << c.aspect;
    }
}

TEST(MediaCommand, RectangleCropUsesTheShownPictureWithEvenSides) {
    struct Case {
        MediaProbe probe;
        NormalizedCrop crop;
        std::string filter;
    };
    // The crop is x, y, width and height as fractions, while the filter takes width and height
    // first. Sizes and offsets are rounded down to even numbers: for 101x75 the width 33.33
    // becomes 32, the height 24.75 becomes 24, x 10.1 becomes 10 and y 7.5 becomes 6. A width of
    // 0.001 on 160 pixels rounds to 0 and is too small.
    const Case cases[] = {
        {videoProbe(10, 160, 96), {0, 0, 0.5, 0.5}, "crop=80:48:0:0"},
        {videoProbe(10, 96, 160), {0, 0, 0.5, 0.5}, "crop=48:80:0:0"},  // the probe of a turned video
        {videoProbe(10, 96, 160), {0.5, 0.5, 0.5, 0.5}, "crop=48:80:48:80"},
        {videoProbe(10, 101, 75), {0.1, 0.1, 0.33, 0.33}, "crop=32:24:10:6"},
        {videoProbe(10, 160, 96), {0, 0, 1.2, 0.5}, texts::kCropOutside},
        {videoProbe(10, 160, 96), {0, 0, 0.001, 0.5}, texts::kCropTooSmall},
        {audioProbe(), {0, 0, 0.5, 0.5}, texts::kVideoNotReadableForCrop},
    };
    for (const auto& c : cases) {
        auto options = optionsFor(FileTool::crop);
        options.cropRect = c.crop;
        options.aspect = "nonsense";  // unused with a rectangle
        std::string got;
        try {
            auto command = MediaEngine::command(kVideo, options, "/w/clip-crop.mp4", c.probe, kWithX264);
            std::string filters = after(command.arguments, "-vf");
            // A rectangle crop contains no comma, so the first one ends the filter.
            got = filters.substr(0, filters.find(','));
        } catch (const VarnelError& error) {
            got = error.what();
        }
        EXPECT_EQ(got, c.filter);
    }
}

TEST(MediaCommand, AudioVideoList) {
    auto command = MediaEngine::audioVideoCommand("/m/song.mp3", "/w/cover-1.png", "/w/song-audioVideo.mp4",
                                                  audioProbe(42.5), kWithX264);
    // The picture is the first input and -loop 1 repeats it without end, so -shortest is what
    // stops the output when the song is over.
    EXPECT_THAT(command.arguments,
                ElementsAreArray(Arguments{"-nostdin", "-v", "error", "-progress", "pipe:1", "-loop", "1", "-i",
                                           "/w/cover-1.png", "-i", "/m/song.mp3", "-c:v", "libx264", "-tune",
                                           "stillimage", "-preset", "fast", "-crf", "23", "-vf",
                                           "scale=trunc(iw/2)*2:trunc(ih/2)*2", "-c:a", "aac", "-pix_fmt", "yuv420p",
                                           "-shortest", "-movflags", "+faststart", "/w/song-audioVideo.mp4"}));
    // Progress is measured against the song, since the picture has no length of its own.
    EXPECT_EQ(command.duration, 42.5);
    auto withoutX264 = MediaEngine::audioVideoCommand("/m/song.mp3", "/w/c.png", "/w/o.mp4", audioProbe(), kWithoutX264);
    // No quality is passed in. The values 23 and 57 are those of the 0.68 row in the quality
    // table, so both encoders work from the same setting.
    EXPECT_EQ(after(withoutX264.arguments, "-q:v"), "57");
}

TEST(MediaCommand, EncodersAreNeededOnlyForH264) {
    struct Case {
        std::filesystem::path input;
        FileTool tool;
        std::string output;
        bool needed;
    };
    // The answer comes from the input, the options and the output name, without a probe. WebM is
    // video too, but it uses its own encoder, so it does not depend on whether libx264 is present.
    const Case cases[] = {
        {kVideo, FileTool::convert, "mp4", true},   {kVideo, FileTool::trim, "mov", true},
        {kVideo, FileTool::convert, "gif", false},  {kVideo, FileTool::convert, "webm", false},
        {kVideo, FileTool::convert, "mp3", false},  {kVideo, FileTool::snapshot, "png", false},
        {kAudio, FileTool::convert, "m4a", false},  {kAudio, FileTool::audioVideo, "mp4", true},
    };
    for (const auto& c : cases) {
        auto options = optionsFor(c.tool);
        EXPECT_EQ(MediaEngine::needsEncoders(c.input, options, "/w/o." + c.output), c.needed) << c.output;
    }
}

TEST(MediaArguments, NumbersAreWrittenByTheTwoRules) {
    struct Case {
        double value;
        std::string decimal;
        std::string integer;
    };
    // The decimal form has no exponent and keeps at least one digit after the point, and negative
    // zero loses its sign. The integer form drops the fraction towards zero, so -2.75 gives -2,
    // and NaN gives 0. Large values stop at 9223372036854774784, the largest double below 2^63,
    // because converting a bigger one to a 64-bit integer is undefined.
    const Case cases[] = {
        {5, "5.0", "5"},
        {1.5, "1.5", "1"},
        {16.0 / 9.0, "1.7777777777777777", "1"},
        {0.1, "0.1", "0"},
        {2.5, "2.5", "2"},
        {-0.0, "0.0", "0"},
        {-2.75, "-2.75", "-2"},
        {1e21, "1000000000000000000000.0", "9223372036854774784"},
        {1e-7, "0.0000001", "0"},
        {38 - 22 * 0.82, std::string(), "19"},
        {std::nan(""), "nan", "0"},
        {1e300, std::string(), "9223372036854774784"},
    };
    for (const auto& c : cases) {
        // An empty decimal text means that the row checks the integer form alone.
        if (!c.decimal.empty()) {
            EXPECT_EQ(MediaArguments::decimal(c.value), c.decimal) << c.value;
        }
        EXPECT_EQ(MediaArguments::integer(c.value), c.integer) << c.value;
    }
}

TEST(MediaArguments, DecimalTexts) {
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    // The whole text has to be one number, so "5s" and a blank on either side give nothing. Blanks
    // are refused here although splitTimes accepts "5, 10". One leading plus is allowed, "+-1" is
    // not, and 1e400 is refused because it does not fit a double.
    const Case cases[] = {{"5", 5},       {"+2.5", 2.5}, {"-3", -3},          {"1e2", 100},
                          {"", {}},       {"+", {}},     {"+-1", {}},         {" 5", {}},
                          {"5 ", {}},     {"5s", {}},    {"1e400", {}},       {".5", 0.5}};
    for (const auto& c : cases) EXPECT_EQ(MediaArguments::parseDecimal(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace varnel
