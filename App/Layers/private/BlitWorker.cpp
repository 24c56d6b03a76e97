#include "Layers/private/BlitWorker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

#include "Layers/private/SpinWait.h"

namespace tesselwick {

namespace {

// How long the helper keeps looking for work before it sleeps: long enough for
// the gaps between a frame's flushes, not for the gap between frames.
constexpr auto kSpin = std::chrono::microseconds(200);
constexpr int kMaxParts = 0xffff;

// The run in progress: generation, number of parts and next unclaimed part,
// in one word so a claim from a finished run cannot take a part of the next one.
constexpr std::uint64_t pack(std::uint32_t generation, std::uint32_t parts, std::uint32_t next) {
    return static_cast<std::uint64_t>(generation) << 32 | static_cast<std::uint64_t>(parts) << 16 | next;
}
constexpr std::uint32_t generationOf(std::uint64_t s) { return static_cast<std::uint32_t>(s >> 32); }
constexpr std::uint32_t partsOf(std::uint64_t s) { return static_cast<std::uint32_t>(s >> 16) & 0xffff; }
constexpr std::uint32_t nextOf(std::uint64_t s) { return static_cast<std::uint32_t>(s) & 0xffff; }

class Helper {
public:
    // The thread is never joined and the helper never freed: at exit it sleeps on
    // a condition that outlives it, and no run can be going on then.
    static Helper* shared() {
        static Helper* helper = start();
        return helper;
    }

    void prepare() {
        if (!sleeping_.load()) return;
        std::lock_guard lock(mutex_);
        ++wakes_;
        wake_.notify_one();
    }

    void run(int parts, const std::function<void(int)>& part) {
        if (busy_.test_and_set(std::memory_order_acquire)) {  // a run from another thread
            for (int i = 0; i < parts; ++i) part(i);
            return;
        }
        part_ = &part;
        finished_.store(0, std::memory_order_relaxed);
        std::uint32_t generation = ++generation_;
        state_.store(pack(generation, static_cast<std::uint32_t>(parts), 0));
        if (sleeping_.load()) {
            std::lock_guard lock(mutex_);
            wake_.notify_one();
        }
        work(generation);
        // Only a part the helper has claimed is left: a short wait, unless it lost its core.
        for (int spins = 0; finished_.load(std::memory_order_acquire) < parts; ++spins) {
            spinOrYield(spins);
        }
        busy_.clear(std::memory_order_release);
    }

    long helperParts() const { return helperParts_.load(std::memory_order_relaxed); }

private:
    Helper() = default;

    static Helper* start() {
        auto* helper = new Helper;
        try {
            std::thread([helper] { helper->loop(); }).detach();
        } catch (const std::system_error&) {
            helper->busy_.test_and_set();  // no thread: every run stays on its caller
        }
        return helper;
    }

    // Claims parts of the run until none is left; false when the run is another's.
    void work(std::uint32_t generation, bool helper = false) {
        for (;;) {
            std::uint64_t s = state_.load(std::memory_order_acquire);
            if (generationOf(s) != generation || nextOf(s) >= partsOf(s)) return;
            if (!state_.compare_exchange_weak(s, s + 1, std::memory_order_acq_rel, std::memory_order_relaxed))
                continue;
            (*part_)(static_cast<int>(nextOf(s)));
            if (helper) helperParts_.fetch_add(1, std::memory_order_relaxed);
            finished_.fetch_add(1, std::memory_order_release);
        }
    }

    void loop() {
        std::uint32_t seen = 0;
        for (;;) {
            auto until = std::chrono::steady_clock::now() + kSpin;
            std::uint32_t generation;
            for (int spins = 0; (generation = generationOf(state_.load(std::memory_order_acquire))) == seen; ++spins) {
                if (spins % 64 != 63 || std::chrono::steady_clock::now() < until) {
                    spinPause();
                    continue;
                }
                std::unique_lock lock(mutex_);
                std::uint64_t wakes = wakes_;
                sleeping_.store(true);
                wake_.wait(lock, [&] { return generationOf(state_.load()) != seen || wakes_ != wakes; });
                sleeping_.store(false);
                until = std::chrono::steady_clock::now() + kSpin;
            }
            seen = generation;
            work(generation, true);
        }
    }

    std::atomic<std::uint64_t> state_{0};
    std::atomic<int> finished_{0};
    const std::function<void(int)>* part_ = nullptr;
    std::uint32_t generation_ = 0;  // the caller's, under busy_
    std::atomic_flag busy_;
    std::atomic<long> helperParts_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t wakes_ = 0;  // under mutex_
    std::atomic<bool> sleeping_{false};
};

}  // namespace

void BlitWorker::prepare() { Helper::shared()->prepare(); }

void BlitWorker::run(int parts, const std::function<void(int)>& part) {
    if (parts <= 0) return;
    if (parts == 1 || parts > kMaxParts) {
        for (int i = 0; i < parts; ++i) part(i);
        return;
    }
    Helper::shared()->run(parts, part);
}

long BlitWorker::helperParts() { return Helper::shared()->helperParts(); }

}  // namespace tesselwick
