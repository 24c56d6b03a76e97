#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "Runtime/MainLoop.h"

namespace tesselwick {

// A MainLoop for tests: its clock starts at 0 and moves only through
// `advance`, so delays of seconds or minutes run in microseconds. The thread
// that calls `advance` and `runUntil` plays the main thread.
class ManualLoop final : public MainLoop {
public:
    // `startDate` is what date() reads while now() is 0.
    explicit ManualLoop(Date startDate = Date{});

    void post(Task task) override;
    TimerID schedule(double seconds, Task task) override;
    void cancel(TimerID id) override;
    double now() const override;
    Date date() const override;

    // Moves the clock `seconds` ahead. Posted tasks run first; then each timer
    // due by the end runs at its due time (now() reads that time), earliest
    // first and equal times in scheduling order, posted tasks again after each.
    // Work scheduled inside the step runs too when it falls due within it.
    void advance(double seconds);
    // advance(0): runs what is posted and what is due now.
    void runPending() { advance(0); }
    // Runs posted tasks, waiting for posts from other threads, until
    // `predicate` holds (true) or `realTimeout` of real time passes (false).
    // The virtual clock stays where it is.
    bool runUntil(const std::function<bool()>& predicate,
                  std::chrono::milliseconds realTimeout = std::chrono::seconds(10));

    // Timers not yet run or cancelled.
    std::size_t pendingTimers() const;

private:
    // Time is kept in whole nanoseconds, so steps such as ten times 0.1 s add
    // up exactly to the 1 s a test expects.
    using Nanoseconds = std::int64_t;
    static Nanoseconds nanoseconds(double seconds);

    struct DueKey {
        Nanoseconds due;
        TimerID id;  // ids grow, so ties go in scheduling order
        friend auto operator<=>(const DueKey&, const DueKey&) = default;
    };

    // Runs every posted task, including ones posted meanwhile. True when any ran.
    bool runPosted();
    // Runs the earliest timer due at or before `until`. False when none is.
    bool runNextTimer(Nanoseconds until);

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Task> posts_;
    std::map<DueKey, Task> timers_;
    std::map<TimerID, Nanoseconds> dueByID_;
    TimerID nextID_ = 1;
    Nanoseconds now_ = 0;
    Date startDate_;
};

}  // namespace tesselwick
