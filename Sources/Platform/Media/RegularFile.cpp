/*
 * Opens a file without blocking, keeps the descriptor only if it belongs to a regular file, and
 * closes it with the object. Ownership moves through release(), which leaves -1 behind so that
 * nothing is closed twice.
 */
#include "Platform/Media/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tesselwick {

RegularFile RegularFile::open(int directoryFD, const std::string& name) {
    int fd = openat(directoryFD, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    // O_NOFOLLOW's answer for a link is the file's own, as a FIFO's is below.
    if (fd < 0) return errno == ELOOP ? RegularFile() : refused(errno);
    struct stat status {};
    // Asking the open descriptor, not the name, means the file tested is the one that will be
    // read.
    if (fstat(fd, &status) != 0) {
        // Saved first because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        return refused(error);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return RegularFile();
    }
    return RegularFile(fd);
}

RegularFile RegularFile::refused(int error) {
    RegularFile file;
    file.refusal_ = error;
    return file;
}

RegularFile RegularFile::open(const std::string& path) { return open(AT_FDCWD, path); }

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    // Assigning to itself would otherwise close the descriptor it should keep.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
        refusal_ = other.refusal_;
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

int RegularFile::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

}  // namespace tesselwick
