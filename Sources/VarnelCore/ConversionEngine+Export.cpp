/*
 * Copies a finished file or folder into a destination without overwriting anything there.
 * Candidate names are tried in turn, and creating the target is itself the test of whether a name
 * is free. Contents go through the caller's copy function; copyContents does this with
 * copy_file_range and falls back to a buffer. A taken name leads to the next attempt, while other
 * failures are thrown.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "VarnelCore/ConversionEngine.h"
#include "VarnelCore/FileErrors.h"
#include "VarnelCore/Model/FilePaths.h"
#include "VarnelCore/Model/Leftover.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel::ConversionEngine {
namespace {

constexpr int kNameAttempts = 10'000;

// Owns one descriptor. close() puts -1 in its place before closing, so the destructor does not
// close the same number twice, which could hit a file opened since.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closing can report a failed write-back, which makes the copy fail.
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

void copyThroughBuffer(int source, int target) {
    std::array<char, 1 << 16> buffer{};
    while (true) {
        ssize_t got = ::read(source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throwFileError(errno, "");
        if (got == 0) return;
        // write() may take fewer bytes than asked, so the inner loop goes on from where it stopped
        // until the whole block is out.
        for (ssize_t written = 0; written < got;) {
            ssize_t put = ::write(target, buffer.data() + written, static_cast<std::size_t>(got - written));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) throwFileError(errno, "");
            written += put;
        }
    }
}

// Whether the name could be taken; false when it already exists.
bool copyFileExclusively(const std::filesystem::path& item, const std::filesystem::path& target,
                         const CopyContents& copy) {
    Descriptor source(::open(item.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0) throwFileError(errno, item);
    // O_EXCL makes the existence test and the creation one step, so two exports cannot both take a
    // name. The umask trims the mode 0666.
    Descriptor created(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (created.get() < 0) {
        if (errno == EEXIST) return false;
        throwFileError(errno, target);
    }
    // Created only once the target is our own, so a file that already had the name is never put
    // under it. keep() comes after the close, because until then the copy may still fail.
    Leftover partial(target);
    copy(source.get(), created.get());
    if (created.close() != 0) throwFileError(errno, target);
    partial.keep();
    return true;
}

void copyFolderContents(const std::filesystem::path& folder, const std::filesystem::path& target,
                        const CopyContents& copy) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::filesystem::path into = target / entry.path().filename();
        auto type = entry.symlink_status().type();
        if (type == std::filesystem::file_type::directory) {
            // The parent was newly made by this export, so a name already in use here is an error
            // and not a reason to try the next one.
            if (::mkdir(into.c_str(), 0777) != 0) throwFileError(errno, into);
            copyFolderContents(entry.path(), into, copy);
        } else if (type == std::filesystem::file_type::regular) {
            if (!copyFileExclusively(entry.path(), into, copy)) throwFileError(EEXIST, into);
        } else {
            throwFileError(EINVAL, entry.path());  // engines make only files and folders
        }
    }
}

bool copyFolderExclusively(const std::filesystem::path& item, const std::filesystem::path& target,
                           const CopyContents& copy) {
    // mkdir() fails on an existing name of any type, which makes it the folder's counterpart to
    // O_EXCL.
    if (::mkdir(target.c_str(), 0777) != 0) {
        if (errno == EEXIST) return false;
        throwFileError(errno, target);
    }
    Leftover partial(target);
    copyFolderContents(item, target, copy);
    partial.keep();
    return true;
}

// The first attempt keeps the plain name and numbering starts at 2: "photo.png", "photo-2.png",
// "photo-3.png".
std::string candidateName(const std::string& base, const std::string& extension, int attempt) {
    return attempt == 1 ? base + extension : base + "-" + std::to_string(attempt) + extension;
}

}  // namespace

// With null offsets each call advances both file positions, so when the kernel gives up, even
// midway, the buffered copy carries on from the same place. A result of 0 is the end of the
// source.
void copyContents(int source, int target) {
    while (true) {
        ssize_t copied = ::copy_file_range(source, nullptr, target, nullptr, 1 << 30, 0);
        if (copied > 0) continue;
        if (copied == 0) return;
        if (errno == EINTR) continue;
        // Across file systems, or where the kernel cannot: plain reads and writes.
        if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL) {
            copyThroughBuffer(source, target);
            return;
        }
        throwFileError(errno, "");
    }
}

std::filesystem::path exportItem(const std::filesystem::path& item, const std::filesystem::path& destination,
                                 const CopyContents& copy) {
    // A folder's name is not split at a dot, so a second "v1.2" becomes "v1.2-2" and not "v1-2.2".
    bool folder = paths::isDirectory(item);
    std::string name = item.filename().string();
    std::string extension = folder ? "" : paths::extension(item);
    // The extra 1 is the dot, which the extension lacks here: "photo.png" has 9 characters, and 9
    // - 3 - 1 leaves "photo".
    std::string base = extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
    if (!extension.empty()) extension.insert(0, ".");
    for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
        std::filesystem::path target = destination / candidateName(base, extension, attempt);
        bool made = folder ? copyFolderExclusively(item, target, copy) : copyFileExclusively(item, target, copy);
        if (made) return target;
    }
    throw VarnelError(texts::kTooManyNames);
}

}  // namespace varnel::ConversionEngine
