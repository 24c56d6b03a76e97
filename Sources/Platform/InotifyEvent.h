#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tesselwick {

// One event as the kernel's inotify interface writes it.
struct InotifyEvent {
    int watch = -1;  // -1 for queue-wide events such as an overflow
    std::uint32_t mask = 0;
    std::uint32_t cookie = 0;
    std::string name;  // the entry inside the watched folder; empty for the folder itself

    friend bool operator==(const InotifyEvent&, const InotifyEvent&) = default;
};

// The events in a buffer read from an inotify descriptor. A record cut short
// at the end of the buffer, or whose name runs past it, ends the list.
std::vector<InotifyEvent> decodeInotifyEvents(const char* data, std::size_t size);
// The kernel's layout of one event, for tests that craft buffers.
std::vector<char> encodeInotifyEvent(const InotifyEvent& event);

}  // namespace tesselwick
