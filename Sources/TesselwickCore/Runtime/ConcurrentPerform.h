#pragma once

#include <cstddef>
#include <functional>

namespace tesselwick {

// Runs body(0) … body(iterations − 1) on up to `threads` threads (0: one per
// core; the calling thread is one of them) and returns when all have finished.
// Threads take the next index from a shared counter. The first exception a
// body throws is rethrown here once every thread has stopped; indices not yet
// taken by then are skipped.
void concurrentPerform(std::size_t iterations, const std::function<void(std::size_t)>& body,
                       unsigned threads = 0);

// The thread count that 0 stands for: the cores this process may run on.
unsigned defaultConcurrency();

}  // namespace tesselwick
