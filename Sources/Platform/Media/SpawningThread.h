#pragma once

#include <functional>

namespace tesselwick {

// Runs process starts on one thread that lives as long as the program. A
// helper's parent-death signal follows the thread that started it, not the
// process: one started from a short-lived thread (a parallel loop's, say) would
// be killed as soon as that thread ended.
namespace SpawningThread {

// Runs `start` on that thread and returns once it has run. Throws
// std::system_error when that thread can't be made.
void run(const std::function<void()>& start);

// Tests stand in a system out of threads: while set, run() throws as making
// the thread would.
void failForTesting(bool fail);

}  // namespace SpawningThread

}  // namespace tesselwick
