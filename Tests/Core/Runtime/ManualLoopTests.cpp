/*
 * Checks the order in which ManualLoop runs timers and posted callbacks, and how its virtual clock
 * moves. The ordering cases are a table of scripts: each gets a fresh loop and Trace, queues work
 * whose callbacks add to the trace, drives the loop with advance, runPending or runUntil, and has
 * the resulting text compared with the expected one. Two separate tests cover the date derived
 * from the virtual clock and the real-time limit of runUntil.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "Runtime/ManualLoop.h"
#include "Runtime/ThreadWorkers.h"

namespace tesselwick {
namespace {

// Each entry records its name and the virtual time it ran at.
struct Trace {
    std::string text;
    void add(const ManualLoop& loop, const std::string& name) {
        if (!text.empty()) text += " ";
        char time[32];
        // %g keeps six significant digits, so 1 prints as "1", and rounding noise in a sum such as
        // 3 + 0.999 stays out of the expected text.
        std::snprintf(time, sizeof time, "%g", loop.now());
        text += name + "@" + time;
    }
};

// The name becomes part of the generated test's name, so it must be unique in the table and use
// only letters, digits and underscores.
struct OrderingCase {
    const char* name;
    std::function<void(ManualLoop&, Trace&)> script;
    const char* expected;
};

class ManualLoopOrdering : public ::testing::TestWithParam<OrderingCase> {};

TEST_P(ManualLoopOrdering, RunsWorkInDueOrder) {
    ManualLoop loop;
    Trace trace;
    GetParam().script(loop, trace);
    EXPECT_EQ(trace.text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManualLoopOrdering,
    ::testing::Values(
        OrderingCase{"EqualDueTimesRunInSchedulingOrder",
                     [](ManualLoop& loop, Trace& trace) {
                         // The 0.5 timer overtakes this one although it is scheduled later; "a"
                         // and "c" share the due time 1 and keep their scheduling order.
                         loop.schedule(1, [&] { trace.add(loop, "a"); });
                         loop.schedule(0.5, [&] { trace.add(loop, "b"); });
                         loop.schedule(1, [&] { trace.add(loop, "c"); });
                         loop.advance(2);
                     },
                     "b@0.5 a@1 c@1"},
        OrderingCase{"CancelledTimerNeverRuns",
                     [](ManualLoop& loop, Trace& trace) {
                         auto id = loop.schedule(1, [&] { trace.add(loop, "cancelled"); });
                         loop.schedule(1, [&] { trace.add(loop, "kept"); });
                         loop.cancel(id);
                         // The second cancel uses an id that is already gone; it must do nothing
                         // and leave "kept" alone.
                         loop.cancel(id);
                         loop.advance(5);
                     },
                     "kept@1"},
        OrderingCase{"ATimerCancelledByAnotherDueAtTheSameTimeNeverRuns",
                     [](ManualLoop& loop, Trace& trace) {
                         // Declared before the first callback so that it can be captured by
                         // reference. It gets its real id after that callback is scheduled, but
                         // before advance runs it.
                         MainLoop::TimerID later = 0;
                         loop.schedule(1, [&] {
                             trace.add(loop, "first");
                             loop.cancel(later);
                         });
                         later = loop.schedule(1, [&] { trace.add(loop, "cancelled"); });
                         loop.advance(1);
                     },
                     "first@1"},
        OrderingCase{"WorkScheduledDuringAStepRunsWhenDueWithinIt",
                     [](ManualLoop& loop, Trace& trace) {
                         loop.schedule(1, [&] {
                             trace.add(loop, "outer");
                             // Delays count from the time of the running callback, not from the
                             // end of the step: "inner" is due at 1 + 0.5 = 1.5, after "between"
                             // at 1.2, and "now" is due at 1. "late" is due at 6, beyond this
                             // step, so it leaves no entry.
                             loop.schedule(0.5, [&] { trace.add(loop, "inner"); });
                             loop.schedule(0, [&] { trace.add(loop, "now"); });
                             loop.schedule(5, [&] { trace.add(loop, "late"); });
                         });
                         loop.schedule(1.2, [&] { trace.add(loop, "between"); });
                         loop.advance(2);
                         // The clock finishes at the end of the step, 2, and not at the last timer
                         // that ran, 1.5.
                         trace.add(loop, "end");
                     },
                     "outer@1 now@1 between@1.2 inner@1.5 end@2"},
        OrderingCase{"PostsRunBeforeTimersAndAfterEachTimer",
                     [](ManualLoop& loop, Trace& trace) {
                         loop.schedule(0, [&] {
                             trace.add(loop, "timer");
                             // This post runs before "timer2", although that timer was already
                             // due: posts are drained after each timer, not after the whole batch.
                             loop.post([&] { trace.add(loop, "posted-by-timer"); });
                         });
                         loop.schedule(0, [&] { trace.add(loop, "timer2"); });
                         loop.post([&] { trace.add(loop, "posted"); });
                         loop.runPending();
                     },
                     "posted@0 timer@0 posted-by-timer@0 timer2@0"},
        OrderingCase{"TimerPastTheStepWaitsForTheNextStep",
                     [](ManualLoop& loop, Trace& trace) {
                         loop.advance(3);
                         loop.schedule(1, [&] { trace.add(loop, "due4"); });
                         // The timer is due at 3 + 1 = 4. This step stops at 3.999, so "mid" is
                         // recorded first, and the remaining 0.001 reaches the due time.
                         loop.advance(0.999);
                         trace.add(loop, "mid");
                         loop.advance(0.001);
                     },
                     "mid@3.999 due4@4"},
        OrderingCase{"WorkerPostsArriveThroughRunUntil",
                     [](ManualLoop& loop, Trace& trace) {
                         ThreadWorkers workers(2, 1);
                         std::atomic<int> done = 0;
                         // A plain int is enough here because the posted callbacks run inside
                         // runUntil on the test's thread, while the atomic counter is incremented
                         // on the worker threads.
                         int received = 0;
                         for (int i = 0; i < 3; ++i) {
                             auto priority = i == 2 ? Workers::Priority::utility : Workers::Priority::userInitiated;
                             workers.run(priority, [&] {
                                 done++;
                                 loop.post([&] { ++received; });
                             });
                         }
                         // Waiting here takes real time but leaves the virtual clock alone, hence
                         // "received3@0".
                         ASSERT_TRUE(loop.runUntil([&] { return received == 3; }));
                         trace.add(loop, "received" + std::to_string(received));
                     },
                     "received3@0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ManualLoopTest, DateFollowsTheVirtualClockFromTheStartDate) {
    // The start date shifts only date(): now() still counts from 0, so 601 seconds later the date
    // is 1000 + 601 = 1601.
    ManualLoop loop(Date{1000});
    loop.advance(601);
    EXPECT_EQ(loop.now(), 601);
    EXPECT_EQ(loop.date(), Date{1601});
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST(ManualLoopTest, RunUntilGivesUpAfterItsRealTimeout) {
    ManualLoop loop;
    // The condition can't become true, so only a timeout measured in real time ends this call;
    // virtual time doesn't pass while it waits.
    EXPECT_FALSE(loop.runUntil([] { return false; }, std::chrono::milliseconds(20)));
}

}  // namespace
}  // namespace tesselwick
