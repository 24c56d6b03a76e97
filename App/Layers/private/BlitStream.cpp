/*
 * Lets one detached helper thread draw entries while the caller is still publishing more. begin()
 * claims the single shared streamer and offers it a draw function, publish() raises the count the
 * helper may draw up to, and end() stops the helper and reports how many entries it finished. The
 * two threads meet through one atomic state, with counters beside it and a condition variable used
 * just for sleeping. A begin() that returned true must be matched by end(), or the streamer stays
 * taken.
 */
#include "Layers/private/BlitStream.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "Layers/private/SpinWait.h"

namespace tesselwick {

namespace {

// How long the helper looks for a new stream before it sleeps: the gaps
// between a frame's flushes, not the gap between frames.
constexpr auto kSpin = std::chrono::microseconds(200);

// The caller moves idle to offered, and at the end either takes the offer back or sets stopping.
// The helper moves offered to running, and answers stopping with stopped; the caller then returns
// the state to idle.
enum State : int { kIdle, kOffered, kRunning, kStopping, kStopped };

class Streamer {
public:
    // The thread is never joined and the streamer never freed: at exit it
    // sleeps on a condition that outlives it, and no stream can be going on then.
    static Streamer* shared() {
        static Streamer* streamer = start();
        return streamer;
    }

    bool begin(const BlitStream::Draw& draw) {
        // Held from here until end() clears it, so a second caller is turned away without waiting.
        if (taken_.test_and_set(std::memory_order_acquire)) return false;
        draw_ = &draw;
        published_.store(0, std::memory_order_relaxed);
        drawn_.store(0, std::memory_order_relaxed);
        leftToCaller_.store(false, std::memory_order_relaxed);
        // Stored after the draw function and the counters, because the helper reads them as soon
        // as it sees the offer.
        state_.store(kOffered);
        // The helper sets sleeping_ before it checks the state, and here the state is set before
        // sleeping_ is read, so one side always notices the other. Taking the mutex keeps the
        // notice from falling between the helper's check and its wait.
        if (sleeping_.load()) {
            std::lock_guard lock(mutex_);
            wake_.notify_one();
        }
        return true;
    }

    // Release order makes whatever was written for the entries visible to the helper before it
    // sees the new count.
    void publish(std::size_t count) { published_.store(count, std::memory_order_release); }

    std::size_t end() {
        std::size_t drawn = 0;
        if (waitForHelper_.load(std::memory_order_relaxed)) {
            while (drawn_.load(std::memory_order_acquire) < published_.load(std::memory_order_relaxed) &&
                   !leftToCaller_.load(std::memory_order_acquire))
                std::this_thread::yield();
        }
        int offered = kOffered;
        // If the exchange succeeds, the helper never started and the count stays 0.
        if (!state_.compare_exchange_strong(offered, kIdle)) {  // the helper took it: stop it after its entry
            state_.store(kStopping);
            for (int spins = 0; state_.load(std::memory_order_acquire) != kStopped; ++spins) {
                spinOrYield(spins);
            }
            // Read after kStopped, so an entry under way is counted: stopped while drawing entry
            // 2, the helper finishes it and 3 is returned, leaving the caller to go on from entry
            // 3.
            drawn = drawn_.load(std::memory_order_acquire);
            state_.store(kIdle);
        }
        taken_.clear(std::memory_order_release);
        return drawn;
    }

    long helperDrawn() const { return helperDrawn_.load(std::memory_order_relaxed); }
    void setEndWaitsForHelper(bool wait) { waitForHelper_.store(wait); }

private:
    Streamer() = default;

    static Streamer* start() {
        auto* streamer = new Streamer;
        try {
            std::thread([streamer] { streamer->loop(); }).detach();
        } catch (const std::system_error&) {
            // The flag is never cleared again, so begin() returns false from then on.
            streamer->taken_.test_and_set();  // no thread: every caller draws its own
        }
        return streamer;
    }

    void loop() {
        for (;;) {
            waitForOffer();
            int offered = kOffered;
            // Fails when end() has withdrawn the offer in the meantime; the helper then waits for
            // the next one.
            if (state_.compare_exchange_strong(offered, kRunning)) run();
        }
    }

    void waitForOffer() {
        auto until = std::chrono::steady_clock::now() + kSpin;
        for (int spins = 0; state_.load(std::memory_order_acquire) != kOffered; ++spins) {
            // The clock is read once in 64 turns, which keeps the spinning cheap.
            if (spins % 64 != 63 || std::chrono::steady_clock::now() < until) {
                spinPause();
                continue;
            }
            std::unique_lock lock(mutex_);
            sleeping_.store(true);
            wake_.wait(lock, [&] { return state_.load() == kOffered; });
            sleeping_.store(false);
        }
    }

    // Draws entries as they are published, until asked to stop or told to leave the rest.
    void run() {
        std::size_t done = 0;
        bool leftToCaller = false;
        for (int idle = 0; state_.load(std::memory_order_acquire) == kRunning;) {
            std::size_t published = published_.load(std::memory_order_acquire);
            // After a refusal the helper draws nothing more, but it must stay here until end()
            // asks it to stop, as end() waits for its answer.
            if (done == published || leftToCaller) {
                if (++idle % 4096 == 0)
                    std::this_thread::yield();
                else
                    spinPause();
                continue;
            }
            idle = 0;
            if (!(*draw_)(done, published)) {
                leftToCaller = true;
                leftToCaller_.store(true, std::memory_order_release);
                continue;
            }
            // Raised once the entry is drawn, so the count never includes an unfinished one.
            drawn_.store(++done, std::memory_order_release);
            helperDrawn_.fetch_add(1, std::memory_order_relaxed);
        }
        // The helper does not use draw_ after this until another offer, so the caller may destroy
        // the function once end() returns.
        state_.store(kStopped, std::memory_order_release);
    }

    std::atomic<int> state_{kIdle};
    std::atomic<std::size_t> published_{0};
    std::atomic<std::size_t> drawn_{0};
    const BlitStream::Draw* draw_ = nullptr;
    std::atomic_flag taken_;
    // Runs on across streams; begin() does not reset it.
    std::atomic<long> helperDrawn_{0};
    std::atomic<bool> waitForHelper_{false};
    std::atomic<bool> leftToCaller_{false};  // the helper stopped short, for the wait above
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> sleeping_{false};
};

}  // namespace

bool BlitStream::begin(const Draw& draw) { return Streamer::shared()->begin(draw); }

void BlitStream::publish(std::size_t count) { Streamer::shared()->publish(count); }

std::size_t BlitStream::end() { return Streamer::shared()->end(); }

long BlitStream::helperDrawn() { return Streamer::shared()->helperDrawn(); }

void BlitStream::setEndWaitsForHelper(bool wait) { Streamer::shared()->setEndWaitsForHelper(wait); }

}  // namespace tesselwick
