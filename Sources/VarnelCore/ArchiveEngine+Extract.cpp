/*
 * Unpacks an archive into a folder through libarchive, one entry at a time, and throws at the
 * first entry or limit it refuses. extract runs one Extraction: run opens the destination, then
 * the reader, then sets the expansion cap, and calls readEntry until the headers end. readEntry
 * checks a header and passes folders to openFolder and files to writeFile, which opens the parent
 * folder and lets copyData move the bytes. The entry and byte counters span the whole run. Nothing
 * here removes what was written before a throw.
 */
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "VarnelCore/ArchiveEngine.h"
#include "VarnelCore/ArchiveLibraryError.h"
#include "VarnelCore/FileErrors.h"
#include "VarnelCore/FileRules.h"
#include "VarnelCore/ScopedUTF8Locale.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel::ArchiveEngine {
namespace {

constexpr std::size_t kBlockSize = 65'536;
constexpr int kFormatRaw = 0x90000;
// libarchive's failure codes are negative and lower is worse, so a status below this one stops the
// run while a warning lets the entry through.
constexpr int kStatusWarn = -20;

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;

// Sole owner of a file descriptor, closed on destruction; -1 means none. The move operations rule
// out copies, which would close the same descriptor twice.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        // The swap hands the old descriptor to the source, whose destructor closes it. In
        // openFolder that closes the parent folder at the end of each step.
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// "a/bc" gives "a" and "bc": the second search finds no slash, the end is clipped to 4, and start
// becomes 5, which ends the loop. Even an empty path gives one empty part, so writeFile can rely
// on a last part.
std::vector<std::string> components(const std::string& safePath) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= safePath.size()) {
        std::size_t end = std::min(safePath.find('/', start), safePath.size());
        parts.push_back(safePath.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A target that cannot be given in one text form may still be there in the other, so both are
// asked. Hard links need this test because such an entry can carry the type of a regular file.
bool hasLinkTarget(archive_entry* entry) {
    return archive_entry_symlink_utf8(entry) || archive_entry_symlink_w(entry) ||
           archive_entry_hardlink_utf8(entry) || archive_entry_hardlink_w(entry);
}

// One extraction: the destination is held open and every folder below it is
// walked with openat and O_NOFOLLOW, so no link can lead a write outside it.
class Extraction {
public:
    Extraction(const std::filesystem::path& archive, const std::filesystem::path& destination, JobControl& control,
               const ArchiveLimits& limits);
    void run();

private:
    void openReader();
    void setExpansionCap();
    bool readEntry();
    std::string targetPath(const char* pathname) const;
    Descriptor openFolder(const std::vector<std::string>& parts, std::size_t count);
    void writeFile(const std::string& safePath);
    void copyData(int fd, const std::filesystem::path& target);
    void addUnpacked(std::int64_t bytes);

    std::filesystem::path archive_;
    std::filesystem::path destination_;
    // The control and the limits are held by reference and must outlive the object.
    JobControl& control_;
    const ArchiveLimits& limits_;
    Reader reader_{nullptr, archive_read_free};
    Descriptor root_;
    std::int64_t entries_ = 0;
    std::int64_t unpacked_ = 0;
    std::int64_t expansionCap_ = 0;
};

Extraction::Extraction(const std::filesystem::path& archive, const std::filesystem::path& destination,
                       JobControl& control, const ArchiveLimits& limits)
    : archive_(archive), destination_(destination), control_(control), limits_(limits) {}

void Extraction::run() {
    std::filesystem::create_directories(destination_);
    // The destination itself may be a link, as O_NOFOLLOW is used only for the levels below it.
    root_ = Descriptor(::open(destination_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root_.get() < 0) throwFileError(errno, destination_);
    openReader();
    // Must come before the first entry: the cap starts at 0, and addUnpacked would throw on the
    // first byte.
    setExpansionCap();
    control_.check();
    while (readEntry()) control_.check();
    if (entries_ == 0) throw VarnelError(texts::kArchiveEmpty);
}

void Extraction::openReader() {
    reader_.reset(archive_read_new());
    if (!reader_) throw VarnelError(texts::kReaderNotStarted);
    archive_read_support_filter_all(reader_.get());
    archive_read_support_format_all(reader_.get());
    // The raw format is not part of format_all. It lets a lone compressed file such as
    // "notes.txt.gz" be read as an archive of one entry.
    archive_read_support_format_raw(reader_.get());
    if (archive_read_open_filename(reader_.get(), archive_.c_str(), kBlockSize) != ARCHIVE_OK) {
        throwArchiveLibraryError(reader_.get());
    }
}

void Extraction::setExpansionCap() {
    std::error_code error;
    auto size = static_cast<std::int64_t>(std::filesystem::file_size(archive_, error));
    // An unreadable size counts as 0, which leaves expansionFloor as the cap.
    if (error) size = 0;
    // Tested by division because the product itself could overflow, which is undefined for signed
    // numbers; the lower bound of 1 avoids dividing by zero. With a ratio of 100, an archive of
    // 2,000,000 bytes may unpack to 200,000,000, or to the floor if that is higher.
    bool overflows = size > INT64_MAX / std::max<std::int64_t>(limits_.expansionRatio, 1);
    expansionCap_ = std::max(limits_.expansionFloor, overflows ? INT64_MAX : size * limits_.expansionRatio);
}

// Handles one header; false at the end of the entries.
bool Extraction::readEntry() {
    archive_entry* entry = nullptr;
    int status = archive_read_next_header(reader_.get(), &entry);
    if (status == ARCHIVE_EOF) return false;
    const char* pathname = entry ? archive_entry_pathname_utf8(entry) : nullptr;
    if (status < kStatusWarn || !entry || !pathname) throwArchiveLibraryError(reader_.get());
    // Counts each header before looking at its type, so folders use up the limit too. Exactly
    // limits_.entries are allowed.
    if (++entries_ > limits_.entries) throw VarnelError(texts::kTooManyEntries);
    if (hasLinkTarget(entry)) throw VarnelError(texts::kLinksRefused);
    auto type = archive_entry_filetype(entry);
    std::string_view name(pathname);
    // This entry stands for the destination, which run has already made.
    if (type == AE_IFDIR && (name == "." || name == "./")) return true;
    std::string safePath = targetPath(pathname);
    if (type == AE_IFDIR) {
        auto parts = components(safePath);
        // Called only to make the folders; the descriptor it returns closes at once.
        openFolder(parts, parts.size());
        return true;
    }
    if (type != AE_IFREG) throw VarnelError(texts::kSpecialFile);
    // This is the size the header declares, checked before a file is made. The bytes that really
    // come out are counted in addUnpacked.
    if (archive_entry_size(entry) > limits_.entryBytes) throw VarnelError(texts::kEntryTooLarge);
    writeFile(safePath);
    return true;
}

// Needs a header to have been read, because libarchive settles the format only then.
std::string Extraction::targetPath(const char* pathname) const {
    std::string safePath = FileRules::safeArchivePath(pathname);
    // A lone compressed file: its single entry is named after the archive.
    if (archive_format(reader_.get()) == kFormatRaw && safePath == "data") {
        // "notes.txt.gz" has the stem "notes.txt", which becomes the file's name.
        return FileRules::safeArchivePath(archive_.stem().string());
    }
    return safePath;
}

// Opens the folder made of the first `count` parts below the destination,
// making the missing ones; an existing folder is fine.
Descriptor Extraction::openFolder(const std::vector<std::string>& parts, std::size_t count) {
    // A duplicate, so that closing it on the way down leaves root_ open for later entries.
    Descriptor current(::dup(root_.get()));
    std::filesystem::path reached = destination_;
    for (std::size_t i = 0; i < count; ++i) {
        reached /= parts[i];
        if (::mkdirat(current.get(), parts[i].c_str(), 0777) != 0 && errno != EEXIST) throwFileError(errno, reached);
        // mkdirat also reports EEXIST for a file or a link of that name; this open is what refuses
        // them.
        Descriptor next(::openat(current.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) throwFileError(errno, reached);
        current = std::move(next);
    }
    return current;
}

void Extraction::writeFile(const std::string& safePath) {
    auto parts = components(safePath);
    // For "a/b/c.txt" this opens a/b; for "c.txt" the count is 0 and the parent is the
    // destination.
    Descriptor parent = openFolder(parts, parts.size() - 1);
    // O_EXCL makes the open fail on a name that exists, so an entry cannot overwrite an earlier
    // one or a file that was there before.
    Descriptor file(::openat(parent.get(), parts.back().c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.get() < 0) throw VarnelError(texts::kDuplicatePaths);
    copyData(file.get(), destination_ / safePath);
}

void Extraction::copyData(int fd, const std::filesystem::path& target) {
    std::vector<char> buffer(kBlockSize);
    while (true) {
        control_.check();
        la_ssize_t got = archive_read_data(reader_.get(), buffer.data(), buffer.size());
        if (got == 0) return;
        if (got < 0) throwArchiveLibraryError(reader_.get());
        // Counted before writing, so the block that passes a limit never reaches the disk.
        addUnpacked(got);
        // write may take less than asked: after 40,000 of 65,536 bytes the next pass writes the
        // remaining 25,536. An interrupted call is repeated from the same place.
        for (la_ssize_t written = 0; written < got;) {
            ssize_t count = ::write(fd, buffer.data() + written, static_cast<std::size_t>(got - written));
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) throwFileError(errno, target);
            written += count;
        }
    }
}

void Extraction::addUnpacked(std::int64_t bytes) {
    unpacked_ += bytes;
    if (unpacked_ > limits_.unpackedBytes) throw VarnelError(texts::kUnpackedTooLarge);
    if (unpacked_ > expansionCap_) throw VarnelError(texts::kExpandsTooMuch);
}

}  // namespace

void extract(const std::filesystem::path& archive, const std::filesystem::path& destination, JobControl& control,
             const ArchiveLimits& limits) {
    // A named object, so the locale lasts for the whole run, where libarchive converts path names
    // to UTF-8.
    ScopedUTF8Locale utf8;
    Extraction(archive, destination, control, limits).run();
}

}  // namespace varnel::ArchiveEngine
