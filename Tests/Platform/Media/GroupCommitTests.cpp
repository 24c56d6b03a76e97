#include "Platform/GroupCommit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace tesselwick;

namespace {

// A commit that holds its first batch until `waiting` more writes have queued behind it.
struct HeldFirstCommit {
    std::vector<std::size_t> batchSizes;
    std::promise<void> firstStarted;
    std::shared_future<void> release;
    void operator()(const std::vector<const GroupCommit::Write*>& batch) {
        const bool first = batchSizes.empty();
        batchSizes.push_back(batch.size());
        for (const GroupCommit::Write* write : batch) (*write)();
        if (first) {
            firstStarted.set_value();
            release.wait();
        }
    }
};

}  // namespace

TEST(GroupCommitTest, WritesQueuedWhileABatchCommitsGoTogetherInTheNext) {
    std::promise<void> release;
    HeldFirstCommit commit;
    commit.release = release.get_future().share();
    GroupCommit group([&](const auto& batch) { commit(batch); });
    std::atomic<int> written = 0;
    auto write = [&] { ++written; };

    std::thread first([&] { group.run(write); });
    commit.firstStarted.get_future().wait();
    std::vector<std::thread> later;
    std::atomic<int> returned = 0;
    for (int i = 0; i < 6; ++i) later.emplace_back([&] {
        group.run(write);
        ++returned;
    });
    // Each later write is queued (or its thread about to queue it) before the first batch ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(returned, 0);
    release.set_value();
    first.join();
    for (std::thread& thread : later) thread.join();

    EXPECT_EQ(written, 7);
    ASSERT_GE(commit.batchSizes.size(), 2u);
    EXPECT_EQ(commit.batchSizes[0], 1u);
    std::size_t total = 0;
    for (std::size_t size : commit.batchSizes) total += size;
    EXPECT_EQ(total, 7u);
    EXPECT_LT(commit.batchSizes.size(), 7u) << "every write was committed on its own";
}

TEST(GroupCommitTest, AThrowingCommitLetsEveryWaiterGo) {
    std::atomic<int> commits = 0;
    GroupCommit group([&](const auto&) {
        if (++commits == 1) throw std::runtime_error("disk gone");
    });
    EXPECT_THROW(group.run([] {}), std::runtime_error);
    group.run([] {});  // a later write is committed, not left waiting
    EXPECT_EQ(commits, 2);
}
