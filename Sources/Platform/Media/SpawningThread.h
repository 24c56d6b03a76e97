#pragma once

#include <functional>

namespace tesselwick {

// Runs process starts on one thread that lives as long as the program. A
// helper's parent-death signal follows the thread that started it, not the
// process: one started from a short-lived thread (a parallel loop's, say) would
// be killed as soon as that thread ended.
namespace SpawningThread {

// Runs `start` on that thread and returns once it has run.
void run(const std::function<void()>& start);

}  // namespace SpawningThread

}  // namespace tesselwick
