#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "Runtime/Workers.h"

namespace tesselwick {

// Workers for tests: jobs wait until the test runs them, on the test's own
// thread, in any order it picks.
class ManualWorkers final : public Workers {
public:
    void run(Priority priority, Job job) override;

    std::size_t pending() const;
    // The priority of the waiting job at `index` (in order of arrival).
    Priority priority(std::size_t index) const;
    // Runs and removes the waiting job at `index`. Throws std::out_of_range.
    void runJob(std::size_t index);
    // Runs waiting jobs, oldest first, also those added meanwhile. Returns how many ran.
    std::size_t runAll();

private:
    struct Entry {
        Priority priority;
        Job job;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> jobs_;
};

}  // namespace tesselwick
