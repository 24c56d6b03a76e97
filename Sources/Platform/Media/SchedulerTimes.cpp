#include "Platform/Media/SchedulerTimes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tesselwick {

std::optional<SchedulerTimes> SchedulerTimes::of(pid_t pid) {
    // Threads come and go while they are listed: errors end the walk, never throw.
    std::error_code error;
    std::filesystem::directory_iterator task("/proc/" + std::to_string(pid) + "/task", error), end;
    SchedulerTimes sum;
    bool read = false;
    for (; !error && task != end; task.increment(error)) {
        // "<ns on a CPU> <ns waiting in a run queue> <time slices>"
        std::ifstream stats(task->path() / "schedstat");
        unsigned long long running = 0, waiting = 0;
        if (!(stats >> running >> waiting)) continue;
        sum.running += static_cast<double>(running) * 1e-9;
        sum.waiting += static_cast<double>(waiting) * 1e-9;
        read = true;
    }
    if (!read) return std::nullopt;
    return sum;
}

SchedulerTimes SchedulerTimes::since(const SchedulerTimes& earlier) const {
    return {std::max(0.0, running - earlier.running), std::max(0.0, waiting - earlier.waiting)};
}

bool SchedulerTimes::keptWaiting(double seconds) const { return waiting > running && waiting >= seconds / 4; }

}  // namespace tesselwick
