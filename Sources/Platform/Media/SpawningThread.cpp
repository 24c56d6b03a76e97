/*
 * Passes callables through a mutex-guarded queue to one detached thread, which runs them in order,
 * while run() blocks until its own has finished. A callable must not call run(), since the only
 * thread would wait for itself, and must not throw, since an exception leaving a thread ends the
 * program.
 */
#include "Platform/Media/SpawningThread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace tesselwick::SpawningThread {

namespace {

struct Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> starts;

    Queue() {
        std::thread([this] {
            for (;;) {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return !starts.empty(); });
                std::function<void()> start = std::move(starts.front());
                starts.pop_front();
                // Released first so that others can queue starts while this one runs.
                lock.unlock();
                start();
            }
        }).detach();
    }
};

std::atomic<bool> failing{false};

// Never destroyed: helpers may still be started while the program exits.
Queue& queue() {
    // If the thread can't be made, the constructor throws, `shared` stays unset and the next call
    // tries again.
    static Queue* shared = new Queue;
    return *shared;
}

}  // namespace

void run(const std::function<void()>& start) {
    if (failing) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    Queue& shared = queue();
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
    {
        std::lock_guard lock(shared.mutex);
        shared.starts.emplace_back([&] {
            start();
            // Notifying under this lock keeps run() from returning and destroying its locals
            // before the notification is done.
            std::lock_guard doneLock(doneMutex);
            done = true;
            doneChanged.notify_all();
        });
    }
    shared.changed.notify_one();
    std::unique_lock lock(doneMutex);
    doneChanged.wait(lock, [&] { return done; });
}

void failForTesting(bool fail) { failing = fail; }

}  // namespace tesselwick::SpawningThread
