/*
 * Checks that SerialQueue runs its jobs in order through a single drain job on the pool, and that
 * queued jobs survive the queue's destruction. ManualWorkers holds that drain until runAll.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/ManualWorkers.h"
#include "Runtime/SerialQueue.h"

namespace tesselwick {

TEST(SerialQueueTest, RunsJobsOneDrainAtATimeInOrder) {
    auto workers = std::make_shared<ManualWorkers>();
    // Outlives the queue, because job 5 writes to it after the block has ended.
    std::vector<int> ran;
    {
        SerialQueue queue(workers, Workers::Priority::userInitiated);
        queue.async([&] { ran.push_back(1); });
        queue.async([&] {
            ran.push_back(2);
            queue.async([&] { ran.push_back(4); });  // queued while draining: the same drain runs it
        });
        queue.async([&] { ran.push_back(3); });
        ASSERT_EQ(workers->pending(), 1u) << "one job on the pool drains the queue";
        EXPECT_EQ(workers->priority(0), Workers::Priority::userInitiated);
        workers->runAll();
        EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
        queue.async([&] { ran.push_back(5); });
        EXPECT_EQ(workers->pending(), 1u) << "an idle queue starts a new drain";
    }
    workers->runAll();  // jobs queued before the queue went still run
    EXPECT_EQ(ran.back(), 5);
}

}  // namespace tesselwick
