/*
 * Repeats partial transfers until the whole length has moved; after false, some bytes may already
 * have gone through, uncounted.
 */
#include "Platform/Media/DescriptorIO.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tesselwick::DescriptorIO {

bool readFully(int fd, char* buffer, std::size_t length) {
    while (length > 0) {
        ssize_t count = ::read(fd, buffer, length);
        if (count < 0 && errno == EINTR) continue;
        // EAGAIN ends here too, so a non-blocking descriptor with no data waiting gives false.
        if (count <= 0) return false;
        buffer += count;
        length -= static_cast<std::size_t>(count);
    }
    return true;
}

bool writeFully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t count = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Pipes and files refuse send with ENOTSOCK; falling back before the EINTR test lets an
        // interrupted write be retried too.
        if (count < 0 && errno == ENOTSOCK) count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

}  // namespace tesselwick::DescriptorIO
