/*
 * Translates between the packed records of an inotify read and InotifyEvent values, stepping
 * through a buffer by the name length in each record's header.
 */
#include "Platform/InotifyEvent.h"

#include <sys/inotify.h>

#include <cstring>

namespace tesselwick {

std::vector<InotifyEvent> decodeInotifyEvents(const char* data, std::size_t size) {
    std::vector<InotifyEvent> events;
    std::size_t offset = 0;
    // The offset never passes size, so this unsigned subtraction cannot wrap.
    while (size - offset >= sizeof(inotify_event)) {
        inotify_event header;
        // Copied out because data + offset need not be aligned for the struct.
        std::memcpy(&header, data + offset, sizeof header);
        const std::size_t nameStart = offset + sizeof header;
        if (header.len > size - nameStart) break;
        // The name is padded with NULs to the record's length.
        const char* name = data + nameStart;
        const std::size_t nameLength = strnlen(name, header.len);
        events.push_back({header.wd, header.mask, header.cookie, std::string(name, nameLength)});
        offset = nameStart + header.len;
    }
    return events;
}

std::vector<char> encodeInotifyEvent(const InotifyEvent& event) {
    // Leaves room for at least one closing NUL: a 5-byte name takes 16 bytes, a 16-byte name takes
    // 32.
    const std::size_t padded = event.name.empty() ? 0 : (event.name.size() / 16 + 1) * 16;
    inotify_event header{};
    header.wd = event.watch;
    header.mask = event.mask;
    header.cookie = event.cookie;
    header.len = static_cast<std::uint32_t>(padded);
    std::vector<char> bytes(sizeof header + padded, '\0');
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, event.name.data(), event.name.size());
    return bytes;
}

}  // namespace tesselwick
