/*
 * Gives tests a working MainLoop by running its tasks on one dedicated thread. post() and
 * schedule() fill a task queue and a timer map under one mutex and wake the thread, which takes an
 * entry at a time through next() and runs it with the mutex released. Destruction lets queued
 * tasks finish, then joins the thread; timers still waiting are dropped.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "Runtime/MainLoop.h"

namespace tesselwick::testing {

// A main loop on its own thread: tasks run one at a time, in order; timers
// when they fall due.
class LoopThread final : public MainLoop {
public:
    LoopThread() : thread_([this] { run(); }) {}
    ~LoopThread() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_one();
        thread_.join();
    }
    void post(Task task) override {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        ready_.notify_one();
    }
    TimerID schedule(double seconds, Task task) override {
        std::lock_guard lock(mutex_);
        const TimerID id = ++lastTimer_;
        timers_.emplace(id, Timer{now() + std::max(0.0, seconds), std::move(task)});
        ready_.notify_one();
        return id;
    }
    void cancel(TimerID id) override {
        std::lock_guard lock(mutex_);
        timers_.erase(id);
    }
    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    Date date() const override { return Date::now(); }
    // Runs `task` on the loop and waits for it.
    void runAndWait(Task task) {
        std::promise<void> done;
        // Capturing by reference holds because the caller blocks until set_value(). Called from
        // the loop's own thread, this would wait for itself forever.
        post([&] {
            task();
            done.set_value();
        });
        done.get_future().wait();
    }

private:
    struct Timer {
        double due;
        Task task;
    };

    // The next task or due timer, or nothing once stopping with no tasks left.
    Task next(std::unique_lock<std::mutex>& lock) {
        for (;;) {
            // Queued tasks go before due timers, and stopping counts only once the queue is empty.
            if (!tasks_.empty()) {
                Task task = std::move(tasks_.front());
                tasks_.pop_front();
                return task;
            }
            if (stopping_) return nullptr;
            auto earliest = std::min_element(timers_.begin(), timers_.end(),
                                             [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
            if (earliest == timers_.end()) {
                ready_.wait(lock);
                continue;
            }
            const double wait = earliest->second.due - now();
            if (wait <= 0) {
                Task task = std::move(earliest->second.task);
                timers_.erase(earliest);
                return task;
            }
            // A post or a new timer ends this wait early and the loop picks again. cancel() needs
            // no wake-up: the wait runs out and the next round looks at what is left.
            ready_.wait_for(lock, std::chrono::duration<double>(wait));
        }
    }
    void run() {
        std::unique_lock lock(mutex_);
        while (Task task = next(lock)) {
            // Unlocked while the task runs, so it can itself call post(), schedule() or cancel().
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Task> tasks_;
    std::map<TimerID, Timer> timers_;
    TimerID lastTimer_ = 0;
    bool stopping_ = false;
    // Declared last, so the mutex, queue and timers exist before run() uses them.
    std::thread thread_;
};

}  // namespace tesselwick::testing
