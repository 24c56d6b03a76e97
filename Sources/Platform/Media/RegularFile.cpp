#include "Platform/Media/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesselwick {

RegularFile RegularFile::open(int directoryFD, const std::string& name) {
    int fd = openat(directoryFD, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return RegularFile();
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return RegularFile();
    }
    return RegularFile(fd);
}

RegularFile RegularFile::open(const std::string& path) { return open(AT_FDCWD, path); }

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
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
