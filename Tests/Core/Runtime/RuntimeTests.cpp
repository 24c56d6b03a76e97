/*
 * Tests the small concurrency helpers: Debouncer, CoalescedTask, CancelFlag, TaskToken, the two
 * worker pools and Published. Where the order matters, ManualLoop and ManualWorkers hold the work
 * until the test releases it, so timing is exact and needs no sleeping. The CancelFlag and
 * ThreadWorkers tests use real threads instead, and wait on atomics or runUntil for a known state
 * before they check anything.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "Runtime/CancelFlag.h"
#include "Runtime/CoalescedTask.h"
#include "Runtime/Debouncer.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"
#include "Runtime/Published.h"
#include "Runtime/TaskToken.h"
#include "Runtime/ThreadWorkers.h"

namespace tesselwick {
namespace {

TEST(DebouncerTest, EachTriggerRestartsTheDelayAndTheLastTaskRunsOnce) {
    auto loop = std::make_shared<ManualLoop>();
    Debouncer debouncer(loop, 0.6);
    std::vector<std::pair<int, double>> runs;
    for (int i = 0; i < 10; ++i) {
        // Triggers come at 0, 0.1 and so on up to 0.9, each before the previous 0.6 delay has run
        // out. The last one is due at 0.9 + 0.6 = 1.5. The index is captured by value so that the
        // surviving task reports its own number, 9.
        debouncer.trigger([&, i] { runs.emplace_back(i, loop->now()); });
        loop->advance(0.1);
    }
    EXPECT_TRUE(debouncer.isPending());
    // The loop above ended at 1.0, so this stops at 1.49, just short of the due time, and the next
    // step reaches it.
    loop->advance(0.49);
    EXPECT_TRUE(runs.empty());
    loop->advance(0.01);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].first, 9);
    EXPECT_DOUBLE_EQ(runs[0].second, 1.5);
    EXPECT_FALSE(debouncer.isPending());
    EXPECT_EQ(loop->pendingTimers(), 0u);
}

TEST(DebouncerTest, CancelDropsThePendingTaskAndATriggerFromTheTaskWorks) {
    auto loop = std::make_shared<ManualLoop>();
    Debouncer debouncer(loop, 1);
    int runs = 0;
    debouncer.trigger([&] { ++runs; });
    debouncer.cancel();
    loop->advance(5);
    EXPECT_EQ(runs, 0);
    debouncer.trigger([&] {
        ++runs;
        // Triggering from inside the running task must start a new delay that isn't wiped when the
        // outer task finishes. The clock is at 5: the outer task runs at 6 and adds 1, this one
        // runs at 7 and adds 10, which makes 11.
        debouncer.trigger([&] { runs += 10; });
    });
    loop->advance(2);
    EXPECT_EQ(runs, 11);
}

TEST(CoalescedTaskTest, RequestsBeforeATurnRunTheWorkOnceAndADirectRunAnswersThem) {
    auto loop = std::make_shared<ManualLoop>();
    int runs = 0;
    // Held by pointer so that the end of the test can destroy the task while a request is still
    // pending.
    auto task = std::make_unique<CoalescedTask>(loop, [&] { ++runs; });
    task->request();
    task->request();
    EXPECT_TRUE(task->isPending());
    loop->runPending();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(task->isPending());

    // The work ran directly before the turn: the turn has nothing left to do.
    task->request();
    // Clears the pending request. The increment below stands for the direct run, so the count goes
    // from 1 to 2 and the turn adds nothing.
    task->markDone();
    ++runs;
    loop->runPending();
    EXPECT_EQ(runs, 2);

    // A request from inside the work runs it again.
    auto again = std::make_shared<CoalescedTask*>(nullptr);
    CoalescedTask chained(loop, [&] {
        // The count enters at 2: the first run makes it 3 and requests again, the second makes it
        // 4 and stops. One runPending call covers both runs.
        if (++runs < 4) (*again)->request();
    });
    *again = &chained;
    chained.request();
    loop->runPending();
    EXPECT_EQ(runs, 4);

    // Gone before its turn: nothing runs.
    task->request();
    task.reset();
    loop->runPending();
    EXPECT_EQ(runs, 4);
}

TEST(CancelFlagTest, ACancelFromTheMainThreadStopsEveryPollingThread) {
    auto flag = std::make_shared<CancelFlag>();
    std::atomic<int> started = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([flag, &started] {
            started++;
            while (!flag->isCancelled()) std::this_thread::yield();
        });
    }
    while (started < 4) std::this_thread::yield();
    // Cancelled only after all four threads have reported in, so the cancel reaches threads that
    // have really started.
    flag->cancel();
    for (std::thread& thread : threads) thread.join();  // hangs if a poller missed the cancel
    EXPECT_TRUE(flag->isCancelled());
    flag->reset();
    EXPECT_FALSE(flag->isCancelled());
}

TEST(TaskTokenTest, AContinuationSeesTheCancelMadeBeforeItCameBack) {
    ManualLoop loop;
    ManualWorkers workers;
    auto token = TaskToken::make();
    bool applied = false;
    // The job stays queued until runAll, so the cancel below comes before both the job and its
    // post. The token is checked inside the posted callback, where the result would be applied,
    // and not only when the job begins.
    workers.run(Workers::Priority::userInitiated, [&, token] {
        loop.post([&, token] {
            if (!token->isCancelled()) applied = true;
        });
    });
    token->cancel();
    EXPECT_EQ(workers.priority(0), Workers::Priority::userInitiated);
    EXPECT_EQ(workers.runAll(), 1u);
    loop.runPending();
    EXPECT_FALSE(applied);
}

TEST(ManualWorkersTest, JobsWaitAndRunInTheOrderTheTestPicks) {
    ManualWorkers workers;
    std::string order;
    workers.run(Workers::Priority::utility, [&] { order += "a"; });
    workers.run(Workers::Priority::userInitiated, [&] { order += "b"; });
    workers.run(Workers::Priority::utility, [&] { order += "c"; });
    EXPECT_EQ(order, "");
    workers.runJob(1);
    // Running a job removes it and moves the later ones down: after "b" has gone, index 1 is "c".
    // Running 1 and then 0 gives "bca" and leaves the list empty, so index 0 is then out of range.
    EXPECT_EQ(workers.priority(1), Workers::Priority::utility);
    workers.runJob(1);
    workers.runJob(0);
    EXPECT_EQ(order, "bca");
    EXPECT_THROW(workers.runJob(0), std::out_of_range);
}

TEST(ThreadWorkersTest, DestroyingWaitsForTheRunningJob) {
    // These atomics are declared outside the block because the job still uses them while the pool
    // is being destroyed.
    std::atomic<bool> release = false;
    std::atomic<bool> runningStarted = false;
    std::atomic<int> finished = 0;
    {
        ThreadWorkers workers(1, 1);
        workers.run(Workers::Priority::userInitiated, [&] {
            runningStarted = true;
            while (!release) std::this_thread::yield();
            finished++;
        });
        while (!runningStarted) std::this_thread::yield();
        // The release has to come from another thread, since this one goes on to block in the
        // pool's destructor until the job ends.
        std::thread releaser([&] {
            std::this_thread::yield();
            release = true;
        });
        releaser.detach();
    }
    EXPECT_EQ(finished, 1);
}

TEST(ThreadWorkersTest, UtilityJobsRunAtALowerPriorityThanUserInitiatedOnes) {
    // 19 is the highest nice value, so a utility thread could not be lowered any further and the
    // comparison would fail.
    if (getpriority(PRIO_PROCESS, 0) >= 19) GTEST_SKIP() << "already at the lowest priority";
    ManualLoop loop;
    std::map<Workers::Priority, int> niceness;
    {
        ThreadWorkers workers(1, 1);
        for (auto priority : {Workers::Priority::userInitiated, Workers::Priority::utility}) {
            workers.run(priority, [&loop, &niceness, priority] {
                // Linux keeps a nice value per thread, and the kernel thread id selects the one of
                // this worker.
                int value = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
                // The map is filled through the loop, so only the test's thread touches it and it
                // needs no lock.
                loop.post([&niceness, priority, value] { niceness[priority] = value; });
            });
        }
        ASSERT_TRUE(loop.runUntil([&] { return niceness.size() == 2; }));
    }
    // A higher nice value means a lower priority.
    EXPECT_GT(niceness[Workers::Priority::utility], niceness[Workers::Priority::userInitiated]);
}

TEST(PublishedTest, EveryAssignmentNotifiesEqualValuesIncluded) {
    Published<int> value(3);
    std::vector<int> seen;
    // Observing doesn't report the current value: the first 3 seen comes from set(3), although it
    // equals the value already held.
    Observation observation = value.observe([&](const int& v) { seen.push_back(v); });
    value.set(3);
    value.set(4);
    value.modify([](int& v) { v += 10; });
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 14}));
    EXPECT_EQ(value.get(), 14);
}

TEST(PublishedTest, ADroppedObservationIsNotCalledAndMayOutliveTheValue) {
    std::vector<std::string> seen;
    // Declared outside the block so that it outlives the Published value; cancelling it afterwards
    // must be harmless.
    Observation kept;
    {
        Published<std::string> value;
        kept = value.observe([&](const std::string& v) { seen.push_back("kept " + v); });
        {
            // Leaving the inner block ends this observation, so "b" reaches only the other
            // observer.
            Observation dropped = value.observe([&](const std::string& v) { seen.push_back("dropped " + v); });
            value.set("a");
        }
        value.set("b");
    }
    kept.cancel();
    EXPECT_EQ(seen, (std::vector<std::string>{"kept a", "dropped a", "kept b"}));
}

TEST(PublishedTest, AnObserverMayAssignAgainAndSeesEachValue) {
    Published<int> value;
    std::vector<int> seen;
    Observation observation = value.observe([&](const int& v) {
        // Recorded before the nested assignment, so the values are listed in the order 1, 2, 3;
        // the chain stops at 3.
        seen.push_back(v);
        if (v < 3) value.set(v + 1);
    });
    value.set(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace tesselwick
