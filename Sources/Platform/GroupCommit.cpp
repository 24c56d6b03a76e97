/*
 * Turns concurrent run calls into batches: a thread that finds no commit under way takes the whole
 * queue, and the others sleep until their entry is marked done.
 */
#include "Platform/GroupCommit.h"

namespace tesselwick {

GroupCommit::GroupCommit(Commit commit) : commit_(std::move(commit)) {}

void GroupCommit::run(const Write& write) {
    // Lives on this thread's stack; the queued pointer stays valid because run waits for done.
    Pending mine{&write};
    std::unique_lock guard(lock_);
    queue_.push_back(&mine);
    while (!mine.done) {
        if (committing_) {
            committed_.wait(guard);
        } else {
            commitQueued(guard);
        }
    }
}

void GroupCommit::commitQueued(std::unique_lock<std::mutex>& guard) {
    committing_ = true;
    std::vector<Pending*> batch;
    // Writes arriving during the commit land in the emptied queue and form the next batch.
    batch.swap(queue_);
    guard.unlock();
    // The waiters are let go however the commit ends, a throw included.
    struct Release {
        std::unique_lock<std::mutex>& guard;
        std::vector<Pending*>& batch;
        bool& committing;
        std::condition_variable& committed;
        ~Release() {
            // Retakes the lock before touching shared state, and run's loop expects it held.
            guard.lock();
            for (Pending* pending : batch) pending->done = true;
            committing = false;
            committed.notify_all();
        }
    } release{guard, batch, committing_, committed_};
    std::vector<const Write*> writes;
    writes.reserve(batch.size());
    for (const Pending* pending : batch) writes.push_back(pending->write);
    commit_(writes);
}

}  // namespace tesselwick
