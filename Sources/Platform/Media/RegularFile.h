#pragma once

#include <string>

namespace tesselwick {

// An open descriptor of a regular file, closed with the object. Opening never
// blocks (a FIFO named x.jpg must not stall a reader) and never follows a
// symbolic link at the last step; anything but a regular file is refused.
class RegularFile {
public:
    // `name` in the open directory `directoryFD` (AT_FDCWD for a path).
    static RegularFile open(int directoryFD, const std::string& name);
    static RegularFile open(const std::string& path);

    RegularFile() = default;
    RegularFile(RegularFile&& other) noexcept : fd_(other.release()), refusal_(other.refusal_) {}
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    bool isOpen() const { return fd_ >= 0; }
    // Not open for a reason that may pass while the file stays as it is: the
    // open was refused (permissions), the file was missing, or the process was
    // out of descriptors. A link or anything but a regular file is not refused:
    // that is the file's own answer.
    bool wasRefused() const { return refusal_ != 0; }
    int fd() const { return fd_; }
    // Hands the descriptor over to a library that closes it.
    int release();

private:
    explicit RegularFile(int fd) : fd_(fd) {}
    static RegularFile refused(int error);
    int fd_ = -1;
    int refusal_ = 0;  // the errno of a refused open
};

}  // namespace tesselwick
