/*
 * Packs a folder into a single archive with libarchive. A walk first lists the folders and regular
 * files and applies the limits, so a refused folder leaves no output behind. The output's
 * extension then picks format and filter, which libarchive needs before the file is opened. After
 * that the sorted items go through one Packing object, each as header, data and finish. Closing
 * writes out what libarchive still buffers, so the archive is complete only once that call has
 * succeeded. Failures travel as exceptions.
 */
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>
#include <vector>

#include "VarnelCore/ArchiveEngine.h"
#include "VarnelCore/ArchiveLibraryError.h"
#include "VarnelCore/FileErrors.h"
#include "VarnelCore/FileRules.h"
#include "VarnelCore/ScopedUTF8Locale.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel::ArchiveEngine {
namespace {

// Bytes read per step, and so the stretch between two control checks inside a file: 200,000 bytes
// normally take three full reads, one of 3,392, and a last one that returns 0.
constexpr std::size_t kBlockSize = 65'536;
// Every entry gets one of these two modes whatever the source has, so executable bits and private
// modes do not reach the archive.
constexpr int kFolderPermissions = 0755;
constexpr int kFilePermissions = 0644;

using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;
using Entry = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

// The path is the full one below the canonical root; write() cuts it down to the entry name later.
struct Item {
    std::string path;
    bool isFolder = false;
};

// The folders and regular files below the root; a link anywhere refuses the
// whole folder, sockets, devices and pipes are left out.
std::vector<Item> collectItems(const std::filesystem::path& root, JobControl& control, const ArchiveLimits& limits) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(root, error);
    if (error) throw VarnelError(texts::kFolderUnreadable);
    std::vector<Item> items;
    std::int64_t total = 0;
    // A failed increment turns the iterator into the end iterator, so the loop stops as it does
    // after a full walk; only `error` tells the two apart afterwards.
    for (; walk != std::filesystem::recursive_directory_iterator(); walk.increment(error)) {
        control.check();
        // symlink_status() looks at the link itself; status() would follow it and the link test
        // could not succeed.
        auto status = walk->symlink_status();
        if (std::filesystem::is_symlink(status)) throw VarnelError(texts::kFolderHasLinks);
        bool isFolder = std::filesystem::is_directory(status);
        if (!isFolder && !std::filesystem::is_regular_file(status)) continue;
        items.push_back({walk->path().string(), isFolder});
        if (!isFolder) total += static_cast<std::int64_t>(walk->file_size());
        // Sizes are counted before compression, and skipped sockets or pipes do not count. With
        // the default limits 10,000 items pass and the next one throws.
        if (total > limits.packedBytes || static_cast<std::int64_t>(items.size()) > limits.writtenItems) {
            throw VarnelError(texts::kCreationLimit);
        }
    }
    // A folder that cannot be read would otherwise leave its files out unnoticed.
    if (error) throw std::filesystem::filesystem_error(error.message(), root, error);
    return items;
}

// Only the last extension counts: "photos.tar.gz" is taken as ".gz" and must hold a single file,
// while "photos.tgz" gives a compressed tar.
void setFormat(archive* writer, const std::filesystem::path& output, const std::vector<Item>& items) {
    std::string extension = output.extension().string();
    if (extension == ".zip") {
        archive_write_set_format_zip(writer);
    } else if (extension == ".gz") {
        // The raw format is one stream of bytes without names or folders, so even one file inside
        // one subfolder, which makes two items, is refused.
        if (items.size() != 1 || items.front().isFolder) throw VarnelError(texts::kGzipOneFile);
        archive_write_set_format_raw(writer);
        archive_write_add_filter_gzip(writer);
    } else if (extension == ".tgz") {
        archive_write_set_format_pax_restricted(writer);
        archive_write_add_filter_gzip(writer);
    } else {
        archive_write_set_format_pax_restricted(writer);
    }
}

// Borrows the writer and the job control, which must both outlive it. The writer must already have
// its format and an open output.
class Packing {
public:
    Packing(archive* writer, JobControl& control) : writer_(writer), control_(control) {}
    void add(const Item& item, const std::string& entryPath);

private:
    void writeHeader(const std::string& entryPath, bool isFolder, std::int64_t size);
    void copyFile(int fd);

    archive* writer_;
    JobControl& control_;
};

void Packing::add(const Item& item, const std::string& entryPath) {
    if (item.isFolder) {
        writeHeader(entryPath, true, 0);
        if (archive_write_finish_entry(writer_) != ARCHIVE_OK) throwArchiveLibraryError(writer_);
        return;
    }
    // O_NONBLOCK: a file swapped for a pipe since the walk must not hang the job.
    int fd = ::open(item.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throwFileError(errno, item.path);
    // Declared after the check, so it never closes -1, and after `fd`, so the variable it points
    // to is still alive when it runs.
    std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* open) { ::close(*open); });
    struct stat info {};
    if (::fstat(fd, &info) != 0) throwFileError(errno, item.path);
    // The type is tested again on the open descriptor, because the path may lead to something else
    // than it did during the walk.
    if (!S_ISREG(info.st_mode)) throwFileError(EINVAL, item.path);
    // The size comes from this descriptor and not from the walk, since the header must declare it
    // before any data is written.
    writeHeader(entryPath, false, static_cast<std::int64_t>(info.st_size));
    copyFile(fd);
    if (archive_write_finish_entry(writer_) != ARCHIVE_OK) throwArchiveLibraryError(writer_);
}

// Sets only name, type, mode and size; owner and times are left unset. Anything but ARCHIVE_OK
// throws, so a mere libarchive warning also ends the job.
void Packing::writeHeader(const std::string& entryPath, bool isFolder, std::int64_t size) {
    Entry entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname_utf8(entry.get(), entryPath.c_str());
    archive_entry_set_filetype(entry.get(), isFolder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry.get(), isFolder ? kFolderPermissions : kFilePermissions);
    archive_entry_set_size(entry.get(), size);
    if (archive_write_header(writer_, entry.get()) != ARCHIVE_OK) throwArchiveLibraryError(writer_);
}

void Packing::copyFile(int fd) {
    std::vector<char> buffer(kBlockSize);
    while (true) {
        ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throwFileError(errno, "");
        if (got == 0) return;
        control_.check();
        // A short count is a failure too: a file that has grown since fstat offers more bytes than
        // its tar or zip header declared, and libarchive takes no more than that.
        if (archive_write_data(writer_, buffer.data(), static_cast<std::size_t>(got)) != got) {
            throwArchiveLibraryError(writer_);
        }
    }
}

}  // namespace

void write(const std::filesystem::path& folder, const std::filesystem::path& output, JobControl& control,
           const ArchiveLimits& limits) {
    // Declared first so that it outlasts the writer: libarchive converts entry names through the
    // current locale, and they are handed over as UTF-8.
    ScopedUTF8Locale utf8;
    // Resolves links in the folder's own path, so a link may name the root while links below it
    // are refused. The walked paths then begin with exactly this text.
    auto root = std::filesystem::canonical(folder);
    auto items = collectItems(root, control, limits);
    if (items.empty()) throw VarnelError(texts::kNothingToArchive);
    Writer writer(archive_write_new(), archive_write_free);
    if (!writer) throw VarnelError(texts::kWriterNotStarted);
    setFormat(writer.get(), output, items);
    // Opened after the walk, so an archive newly created inside the folder does not list itself.
    if (archive_write_open_filename(writer.get(), output.c_str()) != ARCHIVE_OK) throwArchiveLibraryError(writer.get());
    // Byte order of the paths: a folder comes before everything inside it.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.path < b.path; });
    // The closing slash keeps "/data/pics" from matching "/data/pics2/a.png". With root
    // "/data/pics", the item "/data/pics/sub/a.png" is cut to "sub/a.png".
    std::string prefix = root.string();
    if (prefix.empty() || prefix.back() != '/') prefix.push_back('/');
    Packing packing(writer.get(), control);
    for (const auto& item : items) {
        control.check();
        if (!item.path.starts_with(prefix)) throw VarnelError(texts::kOutsideFolder);
        packing.add(item, FileRules::safeArchivePath(item.path.substr(prefix.size())));
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) throwArchiveLibraryError(writer.get());
}

}  // namespace varnel::ArchiveEngine
