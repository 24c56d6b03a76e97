/*
 * Replaces a file in one step by writing a uniquely named sibling and renaming it over the target.
 * The sibling shares the target's folder because rename() works only within one file system. When
 * a write or the rename fails, the sibling is removed and the target keeps its old contents.
 */
#include "VarnelCore/AtomicFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "VarnelCore/FileErrors.h"
#include "VarnelCore/UUIDText.h"

namespace varnel {

std::filesystem::path temporarySibling(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary += ".tmp-" + freshUUIDText();
    return temporary;
}

void writeAtomically(const std::filesystem::path& path, const std::string& contents) {
    std::filesystem::path temporary = temporarySibling(path);
    // The mode goes along with the rename, so the final file is readable by its owner only,
    // whatever mode an earlier one had.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throwFileError(errno, temporary);
    std::size_t written = 0;
    while (written < contents.size()) {
        ssize_t count = ::write(fd, contents.data() + written, contents.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            // Saved first, since close() and unlink() may overwrite errno.
            int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            throwFileError(error, temporary);
        }
        written += static_cast<std::size_t>(count);
    }
    ::close(fd);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        throwFileError(error, path);
    }
}

}  // namespace varnel
