/*
 * Spreads a loop over the calling thread and helpers that live only for the call. They share a
 * counter that hands out indices and a flag that stops them taking more after a failure. The first
 * exception is kept under a lock until the helpers are joined.
 */
#include "Runtime/ConcurrentPerform.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tesselwick {

// The cores this process may run on: one pinned to a few cores of a big
// machine gains nothing from a thread for each of the others.
unsigned defaultConcurrency() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    // hardware_concurrency() may return 0 when the count is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

void concurrentPerform(std::size_t iterations, const std::function<void(std::size_t)>& body, unsigned threads) {
    if (iterations == 0) return;
    const std::size_t wanted = threads == 0 ? defaultConcurrency() : threads;
    // Eight threads wanted for three iterations gives 3: two helpers and the caller.
    const std::size_t count = std::min(wanted, iterations);
    std::atomic<std::size_t> nextIndex{0};
    std::atomic<bool> failed{false};
    std::exception_ptr firstError;
    std::mutex errorLock;

    auto work = [&] {
        while (!failed.load(std::memory_order_relaxed)) {
            const std::size_t index = nextIndex.fetch_add(1, std::memory_order_relaxed);
            if (index >= iterations) return;
            try {
                body(index);
            } catch (...) {
                std::lock_guard lock(errorLock);
                if (!firstError) firstError = std::current_exception();
                failed = true;
            }
        }
    };

    std::vector<std::thread> helpers;
    helpers.reserve(count - 1);
    for (std::size_t i = 1; i < count; ++i) helpers.emplace_back(work);
    work();
    // Joined before the rethrow, because the helpers hold references to this call's locals and
    // destroying a joinable thread ends the program.
    for (std::thread& helper : helpers) helper.join();
    if (firstError) std::rethrow_exception(firstError);
}

}  // namespace tesselwick
