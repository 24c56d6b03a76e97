/*
 * Runs real inotify watching over temporary folders and checks which paths reach the handler. A
 * reader thread posts batches to the loop and the test thread runs that loop by hand, so `seen`
 * and `batches` change only while a test runs it. A test arms through watch(), makes a change, and
 * waits with expectReported() before making the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Core/Files/FixtureTree.h"
#include "Platform/InotifyFolderEvents.h"
#include "Runtime/ManualLoop.h"

namespace tesselwick {
namespace {

using testing::FixtureTree;

// A manual loop that also counts what other threads post to it.
class CountingLoop final : public MainLoop {
public:
    ManualLoop inner;
    // Atomic because the reader thread raises it while the test thread polls it.
    std::atomic<int> posts{0};

    void post(Task task) override {
        inner.post(std::move(task));
        // Counted after the task is queued: whoever sees the count rise knows the task is already
        // in the inner loop.
        ++posts;
    }
    TimerID schedule(double seconds, Task task) override { return inner.schedule(seconds, std::move(task)); }
    void cancel(TimerID id) override { inner.cancel(id); }
    double now() const override { return inner.now(); }
    Date date() const override { return inner.date(); }
};

class InotifyFolderEventsTest : public ::testing::Test {
protected:
    FixtureTree tree;
    std::shared_ptr<CountingLoop> loop = std::make_shared<CountingLoop>();
    std::vector<std::string> seen;
    int batches = 0;
    std::vector<std::string> warnings;

    // Returns once the watches are armed, since a change made earlier could go unseen. The
    // callbacks write to this fixture, so the returned object must go before it does, as a local
    // of the test body will.
    std::unique_ptr<InotifyFolderEvents> watch(std::vector<std::string> roots) {
        auto events = std::make_unique<InotifyFolderEvents>(
            std::move(roots), loop,
            [this](std::vector<std::string> paths) {
                ++batches;
                seen.insert(seen.end(), paths.begin(), paths.end());
            },
            [this](const std::string& line) { warnings.push_back(line); });
        // Arming posts nothing; the reader thread only raises the flag.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!events->isArmed() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
        // Not an ASSERT, which can't be used in a function that returns a value.
        EXPECT_TRUE(events->isArmed());
        return events;
    }
    // Runs the loop until `path` was handed over, then forgets what was seen.
    void expectReported(const std::string& path) {
        bool found = loop->inner.runUntil([&] { return std::find(seen.begin(), seen.end(), path) != seen.end(); });
        EXPECT_TRUE(found) << path;
        // renamed.txt is awaited twice, for the rename and for the removal; without clearing, the
        // first report would satisfy the second wait.
        seen.clear();
    }
};

TEST_F(InotifyFolderEventsTest, ReportsFileChangesNewFoldersAndDeepChangesUnderTheRootText) {
    tree.folder("root/a/b");
    tree.symlink(tree.path("root"), "root/a/loop");  // never followed
    const std::string existing = tree.file("root/existing.txt");
    auto events = watch({tree.path("root")});

    tree.file("root/new.txt");
    expectReported(tree.path("root/new.txt"));
    std::ofstream(existing, std::ios::app) << "more";  // its only events are this write's
    expectReported(existing);
    std::filesystem::rename(existing, tree.path("root/renamed.txt"));
    expectReported(tree.path("root/renamed.txt"));
    std::filesystem::remove(tree.path("root/renamed.txt"));
    expectReported(tree.path("root/renamed.txt"));

    tree.folder("root/fresh");
    expectReported(tree.path("root/fresh"));
    tree.file("root/fresh/inside.txt");
    expectReported(tree.path("root/fresh/inside.txt"));

    tree.file("root/a/b/three-down.txt");
    expectReported(tree.path("root/a/b/three-down.txt"));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(InotifyFolderEventsTest, NothingReachesTheHandlerAfterStopAndStoppingTwiceIsHarmless) {
    tree.folder("root");
    auto events = watch({tree.path("root")});
    // Read before the change, so a post made at any moment after it ends the wait below.
    const int before = loop->posts.load();
    tree.file("root/late.txt");
    // Let the reader post the batch, but do not run it before stopping.
    for (int spins = 0; loop->posts.load() == before && spins < 200000; ++spins) std::this_thread::yield();
    // The batch is normally queued by now, unless the spins ran out, and stopping has to keep even
    // a queued batch from the handler.
    events->stop();
    events->stop();
    tree.file("root/after.txt");
    loop->inner.runPending();
    EXPECT_EQ(batches, 0);
    events.reset();  // the destructor after stop does nothing more
    loop->inner.runPending();
    EXPECT_EQ(batches, 0);
}

TEST_F(InotifyFolderEventsTest, ADeletedRootIsReported) {
    tree.folder("gone/sub");
    tree.folder("kept");
    auto events = watch({tree.path("gone"), tree.path("kept")});
    std::filesystem::remove_all(tree.path("gone"));
    expectReported(tree.path("gone"));
    // The end of one root must not silence the other.
    tree.file("kept/still.txt");
    expectReported(tree.path("kept/still.txt"));
}

}  // namespace
}  // namespace tesselwick
