/*
 * Reads a file into memory in blocks of up to 64 KiB, stopping at its end or at the byte limit.
 */
#include "VarnelCore/FileContents.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "VarnelCore/FileErrors.h"

namespace varnel {

std::string readFileBytes(const std::filesystem::path& path, std::size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throwFileError(errno, path);
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < limit) {
        // Requests shrink near the limit: with 100,000 bytes allowed, a full first block leaves
        // 34,464 for the next.
        ssize_t count = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            // Saved first, since close() may overwrite errno.
            int error = errno;
            ::close(fd);
            throwFileError(error, path);
        }
        if (count == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return bytes;
}

}  // namespace varnel
