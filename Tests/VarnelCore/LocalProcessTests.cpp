/*
 * Runs a helper program, and once ffmpeg, through LocalProcess::run and checks captured output,
 * progress, cancellation and time limits. The helper's first argument picks its behaviour. A run
 * ends in one of four ways: the output is returned, a launch error arrives as std::system_error, a
 * failing or overlong child gives VarnelError, and a cancelled job gives CancellationError.
 * Several tests finish with noChildLeft(), which shows that run has also reaped its child.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <signal.h>

#include <atomic>
#include <random>
#include <thread>

#include "TempFolder.h"
#include "VarnelCore/LocalProcess.h"
#include "VarnelCore/Model/VarnelError.h"
#include "Support/ProgramPaths.h"

namespace varnel {
namespace {

using testing::TempFolderTest;
using namespace std::chrono_literals;

const std::filesystem::path kChild = tesselwick::testing::besideThisProgram(VARNEL_TEST_CHILD);

class LocalProcessTest : public TempFolderTest {
protected:
    // Uses the fixture's control, which stays cancelled once cancelled, so a test that goes on
    // after a cancel needs its own JobControl. A duration of 0 turns progress off.
    std::string runChild(const std::vector<std::string>& args, double duration = 0,
                         const LocalProcess::Progress& progress = {}, LocalProcess::Limits limits = {}) {
        return LocalProcess::run(kChild, args, std::nullopt, control, progress, duration, limits);
    }
    // Gives the message of the expected VarnelError. Without one the test is marked as failed and
    // "" is returned, so the caller can go on; exceptions of other types pass through.
    std::string failureOf(const std::vector<std::string>& args) {
        try {
            runChild(args);
        } catch (const VarnelError& error) {
            return error.what();
        }
        ADD_FAILURE() << "no VarnelError";
        return "";
    }

    JobControl control;
};

// waitpid returns 0 while a child still runs and a process id for one that ended unreaped. Just -1
// with ECHILD means that no child of either kind is left.
bool noChildLeft() {
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

TEST_F(LocalProcessTest, ReturnsStandardOutputOfASuccessfulChild) {
    EXPECT_EQ(runChild({"stdout", "héllo\nworld"}), "héllo\nworld");
    // Output that is not valid UTF-8 becomes an empty string, not an error.
    EXPECT_EQ(runChild({"invalid-utf8"}), "");
    EXPECT_EQ(runChild({"stdin"}), "0");  // standard input is the null device
    // The new variable hides the inherited folder() in its own initialiser, so this-> is needed.
    auto folder = this->folder("work dir");
    EXPECT_EQ(LocalProcess::run(kChild, {"cwd"}, folder, control), folder.string());
    EXPECT_TRUE(noChildLeft());
}

TEST_F(LocalProcessTest, ChildSeesOnlyItsThreeStreams) {
    // A descriptor the parent holds open must not reach the child.
    int leaked = ::open("/dev/null", O_RDONLY);
    // The descriptor was opened without O_CLOEXEC, so a plain exec would pass it on as a fourth
    // stream.
    EXPECT_EQ(runChild({"fds"}), "0\n1\n2\n");
    ::close(leaked);
}

TEST_F(LocalProcessTest, FailureMessagesComeFromTheLastStandardErrorLines) {
    struct Case {
        std::string standardError;
        std::string exitCode;
        std::string message;
    };
    const std::string longLine(700, 'e');
    // The message is the last three non-empty lines joined by spaces, cut to 600 characters and
    // not bytes: "é" plus 700 x keeps "é" and 599 x. Empty or undecodable text falls back to the
    // general message.
    const Case cases[] = {
        {"", "1", texts::kLocalEngineFailed},
        {"\n\n\n", "1", texts::kLocalEngineFailed},
        {"one\ntwo\nthree\nfour\nfive\n", "1", "three four five"},
        {"one\n\ntwo\n   \n", "3", "one two    "},  // a line of blanks counts
        {"only line", "2", "only line"},
        {longLine + "\n", "1", std::string(600, 'e')},
        {"é" + std::string(700, 'x'), "1", "é" + std::string(599, 'x')},
        {"bad \xff bytes\n", "1", texts::kLocalEngineFailed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureOf({"stderr", c.standardError, c.exitCode}), c.message) << c.standardError;
    }
}

TEST_F(LocalProcessTest, ProgressLinesAreClampedAndMayBeSplitAcrossReads) {
    std::vector<double> reported;
    auto record = [&](double value) { reported.push_back(value); };
    // With a duration of 10 s, 0 is raised to 0.02, 5000000 µs gives 0.5 although its line arrives
    // in two chunks, and 20000000 µs would be 2.0 but is held at 0.98. Values that are not numbers
    // are skipped.
    runChild({"chunks", "out_time_us=0\nout_time_us=N/A\nout_ti", "me_us=5000000\nframe=3\n",
              "out_time_us=20000000\nout_time_us=\nout_time_us=abc\nout_time_us=2500000"},
             10, record);
    // The last line has no line end and is never complete.
    EXPECT_EQ(reported, (std::vector<double>{0.02, 0.5, 0.98}));
    reported.clear();
    runChild({"chunks", "out_time_us=5000000\n"}, 0, record);
    EXPECT_TRUE(reported.empty()) << "no duration, no progress";
}

TEST_F(LocalProcessTest, OutputIsCappedNearOneMillionBytes) {
    // Reaching the cap is no failure: run returns normally with the shortened output, which may
    // pass one million by less than 65,536 bytes.
    std::string output = runChild({"big", "3000000"});
    EXPECT_GE(output.size(), 1'000'000u);
    EXPECT_LT(output.size(), 1'000'000u + 65'536u);
}

TEST_F(LocalProcessTest, MissingProgramGivesTheLaunchError) {
    try {
        LocalProcess::run(root / "no-such-program", {}, std::nullopt, control);
        FAIL() << "ran a missing program";
    } catch (const std::system_error& error) {
        // The system's own error code is kept, so a missing file can be told from one that may not
        // be executed.
        EXPECT_EQ(error.code().value(), ENOENT);
    }
    auto plain = file("not-executable", "#!/bin/sh\n");
    try {
        LocalProcess::run(plain, {}, std::nullopt, control);
        FAIL() << "ran a file without the execute bit";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EACCES);
    }
}

TEST_F(LocalProcessTest, CancelledJobStartsNothing) {
    control.cancel();
    // A second cancel must be harmless.
    control.cancel();
    EXPECT_THROW(runChild({"stdout", "x"}), CancellationError);
    EXPECT_THROW(control.check(), CancellationError);
    EXPECT_TRUE(temporaryItems().empty());
}

TEST_F(LocalProcessTest, CancelEndsTheChildEvenWhenItExitsWithZero) {
    for (const char* behaviour : {"plain", "term-exits-0"}) {
        JobControl job;
        // A child that exits with 0 after the termination request looks successful, so the
        // cancelled state has to outrank the exit status. The duration of 1 matters: with 0 no
        // progress would be reported and nothing would cancel the job.
        EXPECT_THROW(LocalProcess::run(kChild, {"wait", behaviour}, std::nullopt, job,
                                       [&](double) { job.cancel(); }, 1),
                     CancellationError)
            << behaviour;
    }
    EXPECT_TRUE(noChildLeft());
}

TEST_F(LocalProcessTest, CancelFromProgressStopsARealEncode) {
    auto ffmpeg = LocalProcess::ffmpeg();
    ASSERT_TRUE(ffmpeg) << "ffmpeg is a listed dependency";
    int reports = 0;
    std::vector<std::string> args{"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                                  "testsrc=duration=600:size=320x240:rate=30", "-f", "null", "-progress", "pipe:1", "-"};
    EXPECT_THROW(LocalProcess::run(*ffmpeg, args, std::nullopt, control,
                                   [&](double fraction) {
                                       EXPECT_GE(fraction, 0.02);
                                       EXPECT_LE(fraction, 0.98);
                                       ++reports;
                                       control.cancel();
                                   },
                                   600),
                 CancellationError);
    // Further reports may arrive before the process ends, so the exact count is left open.
    EXPECT_GE(reports, 1);
    EXPECT_TRUE(noChildLeft());
}

TEST_F(LocalProcessTest, ChildIgnoringTerminationIsKilledAfterTheGrace) {
    // The first limit is the running time, the second the grace between the termination request
    // and the kill.
    LocalProcess::Limits limits{10s, 100ms};
    EXPECT_THROW(runChild({"wait", "ignore-term"}, 1, [&](double) { control.cancel(); }, limits),
                 CancellationError);
    // control is already cancelled here; a fresh job is needed to reach the time limit, which ends
    // in VarnelError instead.
    JobControl untouched;
    EXPECT_THROW(LocalProcess::run(kChild, {"wait", "ignore-term"}, std::nullopt, untouched, {}, 0, {100ms, 100ms}),
                 VarnelError);
    EXPECT_TRUE(noChildLeft());
}

TEST_F(LocalProcessTest, TimeLimitEndsTheChildAsAFailure) {
    try {
        runChild({"wait"}, 0, {}, {100ms, 5s});
        FAIL() << "the time limit did not end the child";
    } catch (const VarnelError& error) {
        EXPECT_STREQ(error.what(), texts::kLocalEngineFailed);
    }
    // A time limit does not mark the job as cancelled, so callers can tell the two apart.
    EXPECT_FALSE(control.isCancelled());
}

TEST_F(LocalProcessTest, GrandchildHoldingStandardOutputDoesNotKeepRunWaiting) {
    // The grandchild inherits the output pipe and keeps it open after the child has gone. Waiting
    // for end of file would therefore block; run has to finish once the child exits.
    std::string output = runChild({"grandchild"});
    pid_t grandchild = std::stoi(output);
    EXPECT_GT(grandchild, 0);
    ::kill(grandchild, SIGKILL);
}

TEST_F(LocalProcessTest, CancelsFromAnotherThreadAtRandomMomentsAllEnd) {
    // The fixed seed repeats the same delays of 0 to 2999 µs, spread so that a cancel can land
    // before, during or after the launch.
    std::mt19937 random(7);
    for (int i = 0; i < 100; ++i) {
        JobControl job;
        auto delay = std::chrono::microseconds(random() % 3000);
        std::thread canceller([&] {
            std::this_thread::sleep_for(delay);
            job.cancel();
        });
        EXPECT_THROW(LocalProcess::run(kChild, {"wait"}, std::nullopt, job), CancellationError) << i;
        // The thread uses job by reference and must end before job goes out of scope.
        canceller.join();
        job.cancel();  // after the end: does nothing
    }
    EXPECT_TRUE(noChildLeft());
}

}  // namespace
}  // namespace varnel
