#pragma once

#include <sys/types.h>

#include <optional>

namespace tesselwick {

// How long a process's threads have run on a CPU and waited in a run queue
// for one, in seconds, from the kernel's scheduler statistics. A process that
// runs past a time limit either used that time (it computed, or sat blocked
// on its own) or was kept from a CPU by others: the machine was busy.
struct SchedulerTimes {
    double running = 0;
    double waiting = 0;

    // The sums over the process's threads; none when the process is gone or
    // the kernel keeps no such statistics.
    static std::optional<SchedulerTimes> of(pid_t pid);

    // What passed between two readings; a thread that ended in between takes
    // its times along, so nothing goes below zero.
    SchedulerTimes since(const SchedulerTimes& earlier) const;

    // Whether, over `seconds`, these times show a process kept off the CPU:
    // it waited for one longer than it ran, and for a quarter of the time at
    // least. A process that spun or slept through the time was not.
    bool keptWaiting(double seconds) const;
};

}  // namespace tesselwick
