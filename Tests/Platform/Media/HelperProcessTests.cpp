/*
 * Runs helper programs as real child processes and checks their answers, their resource limits and
 * the ways they end. A test hands a Collector's events() to MediaHelperProcess::start, sends
 * requests through the helper it gets back, then blocks in answers() or exited() until the
 * callbacks have filled the collector. The callbacks hold a bare pointer to the collector, so
 * where a helper is kept the collector is declared before it and destroyed after it. The tests of
 * good answers and limits run the real helper on files made on the spot; those of crashes, hangs
 * and failed starts run the fake one or a path that doesn't exist.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include <unistd.h>

#include "Core/Files/FixtureTree.h"
#include "Platform/Media/MediaFixtures.h"
#include "Platform/Media/MediaHelperProcess.h"
#include "Support/ProgramPaths.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// Gathers what a helper's reading thread reports.
class Collector {
public:
    MediaHelperProcess::Events events() {
        // Both callbacks capture `this`, so the collector must stay where it is and outlive the
        // helper that was given them.
        return {[this](MediaAnswer answer) {
                    // The callbacks come on the helper's reading thread while the test's thread
                    // waits on the same members, hence the lock.
                    std::lock_guard lock(mutex_);
                    answers_.push_back(std::move(answer));
                    changed_.notify_all();
                },
                [this] {
                    std::lock_guard lock(mutex_);
                    exited_ = true;
                    changed_.notify_all();
                }};
    }
    // Waits for `count` answers (or the exit); the limit only guards against a hang.
    std::vector<MediaAnswer> answers(std::size_t count) {
        std::unique_lock lock(mutex_);
        // The exit ends the wait too, so a helper that dies early gives a shorter list at once
        // instead of after a minute. Callers therefore check the size before they index.
        changed_.wait_for(lock, std::chrono::seconds(60), [&] { return answers_.size() >= count || exited_; });
        // Copied while the lock is held, since the reading thread may still be adding to the
        // original.
        return answers_;
    }
    bool exited() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(60), [&] { return exited_; });
        return exited_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<MediaAnswer> answers_;
    // Set once and not cleared, so a collector serves a single helper.
    bool exited_ = false;
};

}  // namespace

TEST(MediaHelperProgramTest, AnswersThumbnailsDurationsAndFrames) {
    FixtureTree tree;
    const std::string photo = tree.path("photo.jpg");
    const std::string clip = tree.path("clip.mp4");
    // Orientation 6 turns the stored 400 × 200 into 200 × 400 upright. Fitted into a box of 256
    // the height becomes 256 and the width 200 × 256 / 400 = 128, as checked below.
    writeHalvesJPEG(photo, 400, 200, 6);
    writeRotatedClip(clip);
    Collector collector;
    auto helper = MediaHelperProcess::start(tesselwick::testing::besideThisProgram(TESSELWICK_MEDIA_HELPER_PATH), collector.events());
    ASSERT_TRUE(helper);
    ASSERT_TRUE(helper->send({1, MediaRequestKind::thumbnail, photo, 256, 0}));
    ASSERT_TRUE(helper->send({2, MediaRequestKind::duration, clip, 0, 0}));
    // Upright the clip is 160 × 320, so a box of 200 gives a frame 160 × 200 / 320 = 100 wide.
    ASSERT_TRUE(helper->send({3, MediaRequestKind::frame, clip, 200, 1.5}));
    // Closing a video gets no answer. Five requests thus bring four answers, and the one at index
    // 3 belongs to request 5.
    ASSERT_TRUE(helper->send({4, MediaRequestKind::closeVideo, clip, 0, 0}));
    ASSERT_TRUE(helper->send({5, MediaRequestKind::thumbnail, tree.file("notes.jpg", "text"), 256, 0}));
    auto answers = collector.answers(4);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].id, 1u);
    ASSERT_TRUE(answers[0].image);
    EXPECT_EQ(answers[0].image->width(), 128);
    EXPECT_EQ(answers[0].image->height(), 256);
    EXPECT_EQ(answers[1].status, MediaAnswerStatus::duration);
    // The tolerance is a little more than one frame, which at 25 a second lasts 0.04 seconds.
    EXPECT_NEAR(answers[1].seconds, 2.0, 0.05);
    ASSERT_TRUE(answers[2].image);
    EXPECT_EQ(answers[2].image->width(), 100);
    EXPECT_EQ(answers[3].id, 5u);
    EXPECT_EQ(answers[3].status, MediaAnswerStatus::none);
}

TEST(MediaHelperProgramTest, RunsFencedIn) {
    Collector collector;
    auto helper = MediaHelperProcess::start(tesselwick::testing::besideThisProgram(TESSELWICK_MEDIA_HELPER_PATH), collector.events());
    ASSERT_TRUE(helper);
    // A request answered means the limits are in place.
    ASSERT_TRUE(helper->send({1, MediaRequestKind::duration, "/nonexistent.mp4", 0, 0}));
    // The file doesn't exist, so just the arrival of an answer counts and its status isn't looked
    // at. The helper is still running afterwards, which the read of its /proc entry needs.
    ASSERT_EQ(collector.answers(1).size(), 1u);
    std::ifstream limits("/proc/" + std::to_string(helper->pid()) + "/limits");
    std::string text((std::istreambuf_iterator<char>(limits)), std::istreambuf_iterator<char>());
    // Each row gives the soft limit, then the hard one. Both must be 0, since a process may raise
    // its soft limit up to the hard one.
    EXPECT_THAT(text, ::testing::ContainsRegex("Max file size +0 +0"));
    EXPECT_THAT(text, ::testing::ContainsRegex("Max core file size +0 +0"));
    // Digits in both columns are enough here: the point is that neither says "unlimited".
    EXPECT_THAT(text, ::testing::ContainsRegex("Max address space +[0-9]+ +[0-9]+"));
}

TEST(MediaHelperProgramTest, MalformedRequestEndsTheHelper) {
    Collector collector;
    auto helper = MediaHelperProcess::start(tesselwick::testing::besideThisProgram(TESSELWICK_MEDIA_HELPER_PATH), collector.events());
    ASSERT_TRUE(helper);
    helper->send({1, MediaRequestKind::thumbnail, "", 256, 0});  // an empty path is refused
    EXPECT_TRUE(collector.exited());
    // The exit is already recorded, so this returns at once and doesn't sit out the time limit.
    EXPECT_TRUE(collector.answers(1).empty());
}

TEST(MediaHelperProcessTest, MisbehavingHelpersEndWithoutAnswers) {
    struct Case {
        const char* path;
        // True where the helper would run on for good: without the kill, exited() would wait its
        // whole minute and return false.
        bool needsKill;
    };
    // "garbage" needs no kill from the test although the fake helper goes on reading after its
    // malformed answer. Its end has to come from this side giving up on the stream.
    const Case cases[] = {{"crash", false}, {"garbage", false}, {"hang", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Collector collector;
        auto helper = MediaHelperProcess::start(tesselwick::testing::besideThisProgram(FAKE_MEDIA_HELPER_PATH), collector.events());
        ASSERT_TRUE(helper);
        ASSERT_TRUE(helper->send({1, MediaRequestKind::thumbnail, c.path, 256, 0}));
        if (c.needsKill) helper->kill();
        EXPECT_TRUE(collector.exited());
        EXPECT_TRUE(collector.answers(1).empty());
    }
}

namespace {

// The processes whose parent is this one, zombies included.
std::set<pid_t> childProcesses() {
    std::set<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Processes are the entries of /proc whose names are numbers; the rest, such as "meminfo",
        // are passed over.
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process can end between the listing and this read, which is no error here.
        if (!std::getline(stat, line)) continue;
        // "pid (command) state ppid ...": the command may hold spaces and parentheses.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        // From "42 (a) b) S 7 ..." the text after the last parenthesis is " S 7 ...", so the state
        // is S and the parent 7. Searching for the first parenthesis would stop inside the
        // command.
        char state = 0;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == getpid()) children.insert(std::stoi(name));
    }
    return children;
}

}  // namespace

// A helper whose reading thread can't be made is killed and reaped at once:
// nothing of it is left behind, not even a zombie.
TEST(MediaHelperProcessTest, AHelperWithoutAReadingThreadIsReaped) {
    // Compared as a set before and after, so children that were already there don't disturb the
    // check.
    const std::set<pid_t> before = childProcesses();
    Collector collector;
    MediaHelperProcess::failReadingThreadsForTesting(true);
    auto helper = MediaHelperProcess::start(tesselwick::testing::besideThisProgram(FAKE_MEDIA_HELPER_PATH), collector.events());
    // The switch is shared by the whole program, so it goes back as soon as the one start is over,
    // or later tests could start no helper.
    MediaHelperProcess::failReadingThreadsForTesting(false);
    EXPECT_FALSE(helper);
    // There is no wait before this look, so the child must have been reaped by the time start()
    // returned.
    EXPECT_EQ(childProcesses(), before);
}

TEST(MediaHelperProcessTest, MissingProgramDoesNotStartAndSaysWhereItLookedOnce) {
    const std::string missing = "/nonexistent/tesselwick-media-helper";
    ::testing::internal::CaptureStderr();
    for (int attempt = 0; attempt < 3; ++attempt) {
        Collector collector;
        EXPECT_FALSE(MediaHelperProcess::start(missing, collector.events()));
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, ::testing::HasSubstr("\"" + missing + "\" can't be started (No such file or directory)"));
    // The first and the last place of the path are the same only if it is logged once in three
    // attempts; the check above has already ruled out that it's absent.
    EXPECT_EQ(log.find(missing), log.rfind(missing)) << log;
}

// libvips aborts on an empty file; every request that reads an image must
// answer none before reaching it, and the helper must live on.
TEST(MediaHelperProgramTest, TooShortImagesAreAnsweredNoneWithoutEndingTheHelper) {
    FixtureTree tree;
    const std::string extensions[] = {"jpg", "png", "webp", "gif", "heic", "avif", "tif", "bmp", "svg"};
    std::vector<MediaRequest> requests;
    for (const std::string& extension : extensions) {
        // Nine extensions, two contents and two kinds of request make 36 requests, and the good
        // photo after them is the 37th.
        for (const std::string contents : {"", "\x89PNG"}) {
            const std::string path =
                tree.file((contents.empty() ? "empty." : "short.") + extension, contents);
            // The list grows by two each time round, so the ids run 1, 3, 5 up to 35, and their
            // partners 1001 to 1035. None of them meets another or the photo's 9999.
            const auto id = static_cast<std::uint64_t>(requests.size() + 1);
            requests.push_back({id, MediaRequestKind::thumbnail, path, 256, 0});
            requests.push_back({id + 1000, MediaRequestKind::signalThumbnail, path, 256, 0});
        }
    }
    const std::string photo = tree.path("photo.jpg");
    writeHalvesJPEG(photo, 64, 64, 6);
    // Sent last, so its image shows that the helper still works after all the short files.
    requests.push_back({9999, MediaRequestKind::thumbnail, photo, 64, 0});
    Collector collector;
    auto helper = MediaHelperProcess::start(tesselwick::testing::besideThisProgram(TESSELWICK_MEDIA_HELPER_PATH), collector.events());
    ASSERT_TRUE(helper);
    for (const MediaRequest& request : requests) ASSERT_TRUE(helper->send(request));
    auto answers = collector.answers(requests.size());
    ASSERT_EQ(answers.size(), requests.size()) << "the helper ended";
    // Stops one short of the end, where the photo's answer is. Answers come in the order of the
    // requests, so the same index serves both lists.
    for (std::size_t i = 0; i + 1 < answers.size(); ++i) {
        EXPECT_EQ(answers[i].status, MediaAnswerStatus::none) << requests[i].path;
    }
    EXPECT_EQ(answers.back().status, MediaAnswerStatus::image);
}

TEST(MediaHelperProgramTest, VideosStayOpenForFramesUntilClosed) {
    FixtureTree tree;
    const std::string clip = tree.path("clip.mp4");
    writeRotatedClip(clip);
    Collector collector;
    auto helper = MediaHelperProcess::start(tesselwick::testing::besideThisProgram(TESSELWICK_MEDIA_HELPER_PATH), collector.events());
    ASSERT_TRUE(helper);
    ASSERT_TRUE(helper->send({1, MediaRequestKind::frame, clip, 100, 0.5}));
    // Waiting for this answer makes sure the video is open before its name is removed below;
    // otherwise the removal could come first.
    ASSERT_EQ(collector.answers(1).size(), 1u);
    // The open decoder still reads the file once its name is gone.
    std::filesystem::remove(clip);
    ASSERT_TRUE(helper->send({2, MediaRequestKind::frame, clip, 100, 1.5}));
    ASSERT_TRUE(helper->send({3, MediaRequestKind::closeVideo, clip, 0, 0}));
    // The same frame as request 2, but after the close the file has to be opened by name again,
    // and the name is gone.
    ASSERT_TRUE(helper->send({4, MediaRequestKind::frame, clip, 100, 1.5}));
    auto answers = collector.answers(3);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers[0].image);
    EXPECT_TRUE(answers[1].image);
    EXPECT_EQ(answers[2].id, 4u);
    EXPECT_FALSE(answers[2].image);
}
