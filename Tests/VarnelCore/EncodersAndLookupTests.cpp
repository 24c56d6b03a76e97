/*
 * Checks how LocalProcess finds ffmpeg and lists its encoders. The encoder tests run a helper
 * program in ffmpeg's place and steer it through environment variables, counting its starts to
 * tell a cached answer from a new query. The lookup tests pass in an Environment value instead, so
 * candidate order and sandbox rules don't depend on the variables of the test process. The fixed
 * system folders are still real, which one test has to allow for.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "TempFolder.h"
#include "VarnelCore/LocalProcess.h"
#include "VarnelCore/Model/VarnelError.h"
#include "Support/ProgramPaths.h"

namespace varnel {
namespace {

using testing::readFile;
using testing::TempFolderTest;
using Paths = std::vector<std::filesystem::path>;

// Each test copies the helper to a path of its own, since the cache is per path.
class EncodersTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        fakeFfmpeg = root / "bin" / "ffmpeg";
        std::filesystem::create_directories(fakeFfmpeg.parent_path());
        // The copy keeps the helper's permissions, so it can be run under its new name.
        std::filesystem::copy_file(tesselwick::testing::besideThisProgram(VARNEL_TEST_CHILD), fakeFfmpeg);
        ::setenv("VARNEL_CHILD_COUNTER", (root / "runs").c_str(), 1);
        ::setenv("VARNEL_CHILD_ENCODERS", file("listing", listing).c_str(), 1);
        ::unsetenv("VARNEL_CHILD_EXIT");
    }
    // Environment variables belong to the whole process, so any left set would reach children
    // started by later tests.
    void TearDown() override {
        ::unsetenv("VARNEL_CHILD_COUNTER");
        ::unsetenv("VARNEL_CHILD_ENCODERS");
        ::unsetenv("VARNEL_CHILD_EXIT");
        TempFolderTest::TearDown();
    }
    // The helper adds a line to this file at each start, so the newlines give the number of
    // children.
    std::size_t runs() const {
        std::string text = readFile(root / "runs");
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }

    // Names are taken from the second column, after the dashed line. Without that boundary the
    // legend line would yield "=" as an encoder. The blank lines at the end must be skipped as
    // well.
    std::string listing =
        "Encoders:\n V..... = Video\n ------\n"
        " V....D libx264              libx264 H.264\n A....D aac                  AAC\n\n   \n";
    std::filesystem::path fakeFfmpeg;
};

TEST_F(EncodersTest, ListedOnceAndThenCached) {
    EXPECT_EQ(LocalProcess::encoders(fakeFfmpeg), (std::set<std::string>{"libx264", "aac"}));
    EXPECT_EQ(LocalProcess::encoders(fakeFfmpeg), (std::set<std::string>{"libx264", "aac"}));
    EXPECT_EQ(runs(), 1u);
}

TEST_F(EncodersTest, RacingCallersStartOneChild) {
    std::vector<std::thread> callers;
    // The vector has its full size before the threads start, so each one writes to an element that
    // never moves.
    std::vector<std::set<std::string>> results(4);
    for (auto& result : results) {
        callers.emplace_back([&] { result = LocalProcess::encoders(fakeFfmpeg); });
    }
    for (auto& caller : callers) caller.join();
    for (const auto& result : results) EXPECT_EQ(result.size(), 2u);
    EXPECT_EQ(runs(), 1u);
}

TEST_F(EncodersTest, ListingWithoutSeparatorIsCachedEmpty) {
    // This overwrites the listing the helper is already pointed at. With no dashed line nothing
    // counts as an encoder, and the empty answer is cached like any other.
    file("listing", "Encoders:\n V..... libx264 H.264\n");
    EXPECT_TRUE(LocalProcess::encoders(fakeFfmpeg).empty());
    EXPECT_TRUE(LocalProcess::encoders(fakeFfmpeg).empty());
    EXPECT_EQ(runs(), 1u);
}

TEST_F(EncodersTest, FailedQueryCachesNothing) {
    ::setenv("VARNEL_CHILD_EXIT", "1", 1);
    // The failed child is counted too, which is why two runs are expected after the retry.
    EXPECT_THROW(LocalProcess::encoders(fakeFfmpeg), VarnelError);
    ::unsetenv("VARNEL_CHILD_EXIT");
    EXPECT_EQ(LocalProcess::encoders(fakeFfmpeg).size(), 2u);
    EXPECT_EQ(runs(), 2u);
}

TEST(RealFfmpeg, ListsLibx264) {
    auto found = LocalProcess::ffmpeg();
    ASSERT_TRUE(found) << "ffmpeg is a listed dependency";
    EXPECT_TRUE(LocalProcess::encoders(*found).contains("libx264"));
}

TEST(FfmpegCandidates, SandboxKeepsOnlyTheExecutableFolder) {
    // The container variable is empty here: its presence alone marks the sandbox, and the other
    // three variables are then ignored.
    LocalProcess::Environment environment{"/app",
                                          {{"APP_SANDBOX_CONTAINER_ID", ""},
                                           {"VARNEL_FFMPEG", "/x/ffmpeg"},
                                           {"HOME", "/home/u"},
                                           {"PATH", "/usr/bin"}}};
    EXPECT_TRUE(LocalProcess::isSandboxed(environment));
    EXPECT_EQ(LocalProcess::ffmpegCandidates(environment), (Paths{"/app/ffmpeg", "/app/bin/ffmpeg"}));
}

TEST(FfmpegCandidates, OutsideTheSandboxInOrderWithAbsolutePathEntriesOnly) {
    // Of the PATH entries just /opt/a and /opt/c/ are absolute; "bin", "./b" and the empty one are
    // dropped. The tilde in the chosen path isn't expanded.
    LocalProcess::Environment environment{
        "/app", {{"VARNEL_FFMPEG", "~/ff"}, {"HOME", "/home/u"}, {"PATH", "bin:/opt/a::./b:/opt/c/"}}};
    EXPECT_FALSE(LocalProcess::isSandboxed(environment));
    EXPECT_EQ(LocalProcess::ffmpegCandidates(environment),
              (Paths{"/app/ffmpeg", "/app/bin/ffmpeg", "~/ff", "/opt/homebrew/bin/ffmpeg", "/usr/local/bin/ffmpeg",
                     "/home/u/.local/bin/ffmpeg", "/usr/bin/ffmpeg", "/opt/a/ffmpeg", "/opt/c/ffmpeg"}));
}

class FfmpegLookupTest : public TempFolderTest {
protected:
    // Mode 0644 leaves out the execute bits, which makes a file that exists but can't be chosen.
    std::filesystem::path executable(const std::string& relative, bool executable = true) {
        auto path = file(relative, "#!/bin/sh\n");
        ::chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    }
};

TEST_F(FfmpegLookupTest, FirstExecutableCandidateWins) {
    auto bundled = executable("app/bin/ffmpeg");
    auto chosen = executable("chosen/ffmpeg");
    LocalProcess::Environment environment{root / "app", {{"VARNEL_FFMPEG", chosen.string()}}};
    // Both files could be run, but the application's own folder comes before the chosen path.
    EXPECT_EQ(LocalProcess::ffmpeg(environment), bundled);
    environment.variables["APP_SANDBOX_CONTAINER_ID"] = "x";
    EXPECT_EQ(LocalProcess::ffmpeg(environment), bundled);
    std::filesystem::remove(bundled);
    EXPECT_EQ(LocalProcess::ffmpeg(environment), std::nullopt) << "in the sandbox only the app's own places count";
    environment.variables.erase("APP_SANDBOX_CONTAINER_ID");
    EXPECT_EQ(LocalProcess::ffmpeg(environment), chosen);
}

TEST_F(FfmpegLookupTest, NonExecutableChoiceAndFoldersAreSkipped) {
    // These fixed places come before /usr/bin in the search, so an ffmpeg there would be found
    // first.
    if (std::filesystem::exists("/opt/homebrew/bin/ffmpeg") || std::filesystem::exists("/usr/local/bin/ffmpeg")) {
        GTEST_SKIP() << "another ffmpeg precedes /usr/bin/ffmpeg here";
    }
    auto plain = executable("plain/ffmpeg", false);
    // A folder usually has execute bits as well, so a permission check alone would accept this
    // one.
    folder("app/ffmpeg");
    LocalProcess::Environment environment{root / "app",
                                          {{"VARNEL_FFMPEG", plain.string()}, {"HOME", (root / "home").string()}}};
    EXPECT_EQ(LocalProcess::ffmpeg(environment), std::filesystem::path("/usr/bin/ffmpeg"));
}

}  // namespace
}  // namespace varnel
