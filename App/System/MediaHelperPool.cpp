/*
 * Queues requests and hands them to helper processes, one process to a slot. submit() adds to
 * waiting_ and pump() fills slots until no request or no usable slot is left; answered() and
 * exited() finish a request and pump again, which keeps the queue moving. Helper events are posted
 * to the main loop with a slot index and a generation, so the handlers can drop news of a process
 * that has since been replaced. A timeout or a long idle spell just kills the process; exited()
 * then frees the slot.
 */
#include "System/MediaHelperPool.h"

#include <algorithm>

namespace tesselwick {

// The pool has to be owned by a shared_ptr: otherwise weak_from_this() is empty and the posted
// events and timers would find no pool.
std::shared_ptr<MediaHelperPool> MediaHelperPool::make(MainLoop& loop, std::string program, std::size_t size,
                                                       double timeout, std::vector<std::string> arguments) {
    return std::make_shared<MediaHelperPool>(loop, std::move(program), size, timeout, std::move(arguments));
}

// Starts no process yet; pump() does that on demand. A size of 0 still gives one slot, or nothing
// could be served.
MediaHelperPool::MediaHelperPool(MainLoop& loop, std::string program, std::size_t size, double timeout,
                                 std::vector<std::string> arguments)
    : loop_(loop),
      program_(std::move(program)),
      arguments_(std::move(arguments)),
      timeout_(timeout),
      slots_(std::max<std::size_t>(size, 1)) {}

MediaHelperPool::~MediaHelperPool() {
    for (auto& slot : slots_) {
        if (slot.timer) loop_.cancel(slot.timer);
        if (slot.idleTimer) loop_.cancel(slot.idleTimer);
    }
}

std::size_t MediaHelperPool::runningHelpers() const {
    // Counts busy and idle helpers, and killed ones until their exit has been handled.
    return std::ranges::count_if(slots_, [](const Slot& slot) { return slot.process != nullptr; });
}

MediaHelperPool::RequestID MediaHelperPool::submit(MediaRequest request, Completion completion) {
    request.id = ++lastID_;
    waiting_.push_back(Job{std::move(request), std::move(completion)});
    pump();
    return lastID_;
}

void MediaHelperPool::cancel(RequestID id) {
    cancelWhere([id](const MediaRequest& request) { return request.id == id; });
}

void MediaHelperPool::cancelWhere(const std::function<bool(const MediaRequest&)>& matches) {
    std::erase_if(waiting_, [&](const Job& job) { return matches(job.request); });
    for (auto& slot : slots_) {
        if (slot.running && matches(slot.running->request)) slot.running->cancelled = true;
    }
}

void MediaHelperPool::broadcast(MediaRequest request) {
    // Goes to busy helpers too and is not kept, so a helper started later never sees it.
    for (auto& slot : slots_) {
        if (slot.process) slot.process->send(request);
    }
}

bool MediaHelperPool::startProcess(std::size_t index) {
    Slot& slot = slots_[index];
    // A number no earlier process had, so late events of the slot's previous process fail the
    // comparison in answered() and exited().
    const std::uint64_t generation = ++lastGeneration_;
    std::weak_ptr<MediaHelperPool> weak = weak_from_this();
    MainLoop& loop = loop_;
    MediaHelperProcess::Events events{
        [weak, &loop, index, generation](MediaAnswer answer) {
            loop.post([weak, index, generation, answer = std::move(answer)]() mutable {
                if (auto self = weak.lock()) self->answered(index, generation, std::move(answer));
            });
        },
        [weak, &loop, index, generation] {
            loop.post([weak, index, generation] {
                if (auto self = weak.lock()) self->exited(index, generation);
            });
        }};
    slot.process = MediaHelperProcess::start(program_, std::move(events), arguments_);
    slot.generation = generation;
    if (slot.process) ++startedHelpers_;
    return slot.process != nullptr;
}

// A running helper that is free, else an empty slot to start one in.
std::optional<std::size_t> MediaHelperPool::freeSlot() const {
    std::optional<std::size_t> empty;
    for (std::size_t index = 0; index < slots_.size(); ++index) {
        const Slot& slot = slots_[index];
        // A slot that is ending still has its process, so it counts neither as free nor as empty
        // until exited() clears it.
        if (slot.process && !slot.running && !slot.ending) return index;
        if (!slot.process && !empty) empty = index;
    }
    return empty;
}

void MediaHelperPool::pump() {
    while (!waiting_.empty()) {
        const std::optional<std::size_t> free = freeSlot();
        if (!free) break;
        const std::size_t index = *free;
        Slot& slot = slots_[index];
        if (!slot.process && !startProcess(index)) {
            // The helper can't be started at all: nothing waiting can be served.
            auto failed = std::move(waiting_);
            // The callbacks walk the local list, so one that submits again changes waiting_
            // without disturbing the loop.
            waiting_.clear();
            for (auto& job : failed) job.completion(MediaAnswer::none(job.request.id));
            return;
        }
        if (slot.idleTimer) loop_.cancel(slot.idleTimer);
        // Zeroed so that idleLater() arms a fresh timer for the next idle spell.
        slot.idleTimer = 0;
        // Taken from the back, the newest. With one slot, requests 1, 2 and 3 submitted in a row
        // run as 1, 3, 2.
        slot.running = std::make_unique<Job>(std::move(waiting_.back()));
        waiting_.pop_back();
        const std::uint64_t generation = slot.generation;
        std::weak_ptr<MediaHelperPool> weak = weak_from_this();
        // The time limit counts from here, not from submit(), so time spent waiting is free.
        slot.timer = loop_.schedule(timeout_, [weak, index, generation] {
            if (auto self = weak.lock()) self->timedOut(index, generation);
        });
        // A failed send means the helper is gone; its exit ends the request.
        slot.process->send(slot.running->request);
    }
    for (std::size_t index = 0; index < slots_.size(); ++index) idleLater(index);
}

void MediaHelperPool::idleLater(std::size_t index) {
    Slot& slot = slots_[index];
    // A timer already set is left alone, so traffic in other slots does not prolong this helper's
    // idle time.
    if (!slot.process || slot.running || slot.ending || slot.idleTimer) return;
    const std::uint64_t generation = slot.generation;
    std::weak_ptr<MediaHelperPool> weak = weak_from_this();
    slot.idleTimer = loop_.schedule(MediaHelperProcess::kIdleSeconds, [weak, index, generation] {
        if (auto self = weak.lock()) self->idled(index, generation);
    });
}

void MediaHelperPool::idled(std::size_t index, std::uint64_t generation) {
    Slot& slot = slots_[index];
    slot.idleTimer = 0;
    if (slot.generation != generation || !slot.process || slot.running) return;
    // Killed rather than destroyed here: its reading thread reaps it off the
    // main thread, and its exit frees the slot.
    slot.ending = true;
    slot.process->kill();
}

void MediaHelperPool::complete(Slot& slot, MediaAnswer answer) {
    if (slot.timer) loop_.cancel(slot.timer);
    slot.timer = 0;
    // Moved out before the completion runs: the slot is then free, and a completion that submits
    // again may get it.
    std::unique_ptr<Job> job = std::move(slot.running);
    if (job && !job->cancelled) {
        answer.id = job->request.id;
        job->completion(std::move(answer));
    }
}

void MediaHelperPool::answered(std::size_t index, std::uint64_t generation, MediaAnswer answer) {
    Slot& slot = slots_[index];
    // Drops an answer from a replaced process or to a request that is no longer the running one.
    if (slot.generation != generation || !slot.running || slot.running->request.id != answer.id) return;
    complete(slot, std::move(answer));
    pump();
}

void MediaHelperPool::exited(std::size_t index, std::uint64_t generation) {
    Slot& slot = slots_[index];
    if (slot.generation != generation) return;
    // Joins the reading thread, which has already posted its last word.
    slot.process.reset();
    slot.ending = false;
    if (slot.idleTimer) loop_.cancel(slot.idleTimer);
    slot.idleTimer = 0;
    // The process is already gone from the slot, so a completion that submits again can start a
    // new one here.
    if (slot.running) complete(slot, MediaAnswer::none(slot.running->request.id));
    pump();
}

void MediaHelperPool::timedOut(std::size_t index, std::uint64_t generation) {
    Slot& slot = slots_[index];
    slot.timer = 0;
    if (slot.generation != generation || !slot.process) return;
    slot.process->kill();  // the exit that follows ends the request as none
}

}  // namespace tesselwick
