#pragma once

#include <functional>

namespace tesselwick {

// A second thread for the frame's large copies: copying the screen's pixels is
// bound by one core's memory traffic, and two cores move them in about two
// thirds of the time. The work is cut in parts, claimed one at a time by the
// calling thread and the helper; a helper that is asleep or busy elsewhere
// leaves all of them to the caller, which never waits for it to start.
namespace BlitWorker {

// Wakes the helper ahead of work about to come, so that it is running by then.
void prepare();

// Runs `part(0)` … `part(parts - 1)`, each on one of the two threads, and
// returns once all have run and their writes are seen by the caller. `part`
// must write only what its index tells it to. With a run already going on
// another thread, the caller runs every part itself.
void run(int parts, const std::function<void(int)>& part);

// How many parts the helper has run so far (for tests).
long helperParts();

}  // namespace BlitWorker

}  // namespace tesselwick
