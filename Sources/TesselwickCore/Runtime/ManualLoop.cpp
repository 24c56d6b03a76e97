/*
 * Runs posted tasks and timers on the thread that drives it, against a virtual clock that moves
 * only as time is advanced. One mutex guards the queue, the timers and the clock, and it is
 * released before a task runs, so a task may itself post, schedule or cancel. Each timer is held
 * under its due time and id, with a second map from id to due time that must change in step.
 */
#include "Runtime/ManualLoop.h"

#include <algorithm>

namespace tesselwick {

ManualLoop::ManualLoop(Date startDate) : startDate_(startDate) {}

ManualLoop::Nanoseconds ManualLoop::nanoseconds(double seconds) {
    // Negative and NaN delays count as 0; a century is far beyond any test.
    constexpr double kLimit = 100 * 365.25 * 86400.0;
    // Written as a negated test because comparisons with NaN are false.
    if (!(seconds > 0)) return 0;
    // The limit comes to about 3.16e18 nanoseconds, which fits a signed 64-bit integer.
    return std::llround(std::min(seconds, kLimit) * 1e9);
}

void ManualLoop::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        posts_.push_back(std::move(task));
    }
    posted_.notify_all();
}

MainLoop::TimerID ManualLoop::schedule(double seconds, Task task) {
    std::lock_guard lock(mutex_);
    TimerID id = nextID_++;
    Nanoseconds due = now_ + nanoseconds(seconds);
    timers_.emplace(DueKey{due, id}, std::move(task));
    dueByID_.emplace(id, due);
    return id;
}

void ManualLoop::cancel(TimerID id) {
    std::lock_guard lock(mutex_);
    auto found = dueByID_.find(id);
    if (found == dueByID_.end()) return;
    timers_.erase(DueKey{found->second, id});
    dueByID_.erase(found);
}

double ManualLoop::now() const {
    std::lock_guard lock(mutex_);
    return static_cast<double>(now_) / 1e9;
}

Date ManualLoop::date() const {
    std::lock_guard lock(mutex_);
    return Date{startDate_.secondsSinceReferenceDate + static_cast<double>(now_) / 1e9};
}

std::size_t ManualLoop::pendingTimers() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

bool ManualLoop::runPosted() {
    bool ran = false;
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (posts_.empty()) return ran;
            task = std::move(posts_.front());
            posts_.pop_front();
        }
        task();
        ran = true;
    }
}

bool ManualLoop::runNextTimer(Nanoseconds until) {
    Task task;
    {
        std::lock_guard lock(mutex_);
        if (timers_.empty() || timers_.begin()->first.due > until) return false;
        auto first = timers_.begin();
        // The clock steps to the due time first, so the task reads its own moment from now(); max
        // keeps it from going back.
        now_ = std::max(now_, first->first.due);
        task = std::move(first->second);
        dueByID_.erase(first->first.id);
        timers_.erase(first);
    }
    task();
    return true;
}

void ManualLoop::advance(double seconds) {
    Nanoseconds until;
    {
        std::lock_guard lock(mutex_);
        until = now_ + nanoseconds(seconds);
    }
    // Earlier posts run before the clock moves, and those a timer leaves run before the next
    // timer. Timers set on the way count too: in advance(10), a task at 4 s that schedules another
    // 4 s ahead sees it run at 8 s.
    runPosted();
    while (runNextTimer(until)) runPosted();
    {
        std::lock_guard lock(mutex_);
        now_ = std::max(now_, until);
    }
    runPosted();
}

bool ManualLoop::runUntil(const std::function<bool()>& predicate, std::chrono::milliseconds realTimeout) {
    auto deadline = std::chrono::steady_clock::now() + realTimeout;
    for (;;) {
        runPosted();
        if (predicate()) return true;
        std::unique_lock lock(mutex_);
        // Waits in real time for a post from another thread; the virtual clock stands still, so no
        // timers run here.
        if (!posted_.wait_until(lock, deadline, [this] { return !posts_.empty(); })) {
            // Released first, since runPosted() locks the same mutex.
            lock.unlock();
            runPosted();
            return predicate();
        }
    }
}

}  // namespace tesselwick
