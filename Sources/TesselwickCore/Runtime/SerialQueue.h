#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "Runtime/Workers.h"

namespace tesselwick {

// Runs jobs one after another, in the order given, on a Workers pool.
class SerialQueue {
public:
    SerialQueue(std::shared_ptr<Workers> workers, Workers::Priority priority);

    // Safe from any thread.
    void async(Workers::Job job);

private:
    struct State {
        std::mutex mutex;
        std::deque<Workers::Job> jobs;
        bool running = false;
    };
    static void drain(const std::shared_ptr<State>& state);

    std::shared_ptr<Workers> workers_;
    Workers::Priority priority_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tesselwick
