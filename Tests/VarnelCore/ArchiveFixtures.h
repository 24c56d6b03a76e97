/*
 * Makes archives for tests and reads them back, sharing no state between calls. Entries described
 * by the caller go to disk through libarchive, and the reading side turns an archive file into a
 * list held in memory, so a test can compare what went in with what came out. The hand-built tar
 * bypasses libarchive and is returned as bytes, which the caller has to store itself.
 */
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "VarnelCore/ScopedUTF8Locale.h"

namespace varnel::testing {

// One entry of an archive made for a test.
struct FixtureEntry {
    // The type isn't derived from the link targets, so a symbolic link has to pass AE_IFLNK along
    // with its target.
    FixtureEntry(std::string path, unsigned type = AE_IFREG, std::string data = "", std::string symlink = "",
                 std::string hardlink = "")
        : path(std::move(path)), type(type), data(std::move(data)), symlink(std::move(symlink)),
          hardlink(std::move(hardlink)) {}

    std::string path;
    unsigned type = AE_IFREG;
    std::string data;
    std::string symlink;
    std::string hardlink;
};

enum class FixtureFormat { tar, tgz, zip };

// Writes the entries with libarchive, as any archiving tool would.
inline void writeFixtureArchive(const std::filesystem::path& path, FixtureFormat format,
                                const std::vector<FixtureEntry>& entries) {
    // Held for the whole function, because libarchive converts names beyond ASCII through the
    // current locale.
    ScopedUTF8Locale utf8;
    archive* writer = archive_write_new();
    if (format == FixtureFormat::zip) {
        archive_write_set_format_zip(writer);
    } else {
        // Restricted pax writes plain ustar headers and adds a pax header only for entries that
        // need one.
        archive_write_set_format_pax_restricted(writer);
        // Gzip is a filter around the finished tar stream, so tgz differs from tar by this call
        // alone.
        if (format == FixtureFormat::tgz) archive_write_add_filter_gzip(writer);
    }
    if (archive_write_open_filename(writer, path.c_str()) != ARCHIVE_OK) throw std::runtime_error("open failed");
    for (const auto& fixture : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, fixture.path.c_str());
        archive_entry_set_filetype(entry, fixture.type);
        archive_entry_set_perm(entry, 0644);
        if (!fixture.symlink.empty()) archive_entry_set_symlink_utf8(entry, fixture.symlink.c_str());
        if (!fixture.hardlink.empty()) archive_entry_set_hardlink_utf8(entry, fixture.hardlink.c_str());
        // Tar stores the size in the header, ahead of the data, so it must be known before the
        // header is written.
        archive_entry_set_size(entry, static_cast<la_int64_t>(fixture.data.size()));
        // Worse statuses are lower numbers, so a mere warning passes and only a failed or fatal
        // header throws.
        if (archive_write_header(writer, entry) < ARCHIVE_WARN) throw std::runtime_error(archive_error_string(writer));
        if (!fixture.data.empty()) archive_write_data(writer, fixture.data.data(), fixture.data.size());
        archive_entry_free(entry);
    }
    // Closing writes the end of the archive; the file is complete only after this.
    archive_write_close(writer);
    archive_write_free(writer);
}

// A tar holding one file header that declares `size` bytes, and no data:
// written by hand, as no library writes such a thing.
inline std::string tarDeclaringSize(const std::string& name, unsigned long long size) {
    // A tar header is one 512-byte block. The name field ends at byte 100, where the mode begins,
    // so longer names would be partly overwritten.
    std::string header(512, '\0');
    header.replace(0, name.size(), name);
    // Writes zero-padded octal digits and leaves the field's last byte NUL: octal(100, 8, 0644)
    // stores "0000644". A 12-byte field has 11 digits, so sizes of 8 GiB and more lose their high
    // digits.
    auto octal = [&](std::size_t offset, std::size_t width, unsigned long long value) {
        std::string digits(width - 1, '0');
        for (std::size_t i = width - 1; i-- > 0; value /= 8) digits[i] = static_cast<char>('0' + value % 8);
        header.replace(offset, width - 1, digits);
    };
    octal(100, 8, 0644);
    octal(108, 8, 0);
    octal(116, 8, 0);
    octal(124, 12, size);
    octal(136, 12, 0);
    header[156] = '0';
    // The literal is split so that the two zeros aren't read as part of the octal escape; the
    // length is given because the text contains a NUL.
    header.replace(257, 8, std::string("ustar\0" "00", 8));
    // The checksum counts its own field as eight spaces, so this comes after the other fields and
    // before the sum.
    header.replace(148, 8, "        ");
    unsigned sum = 0;
    for (unsigned char c : header) sum += c;
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "%06o", sum);
    // Six digits and a NUL replace seven bytes; the eighth keeps its space. The largest possible
    // sum, 512 * 255, is 377000 in octal and still fits.
    header.replace(148, 7, std::string(checksum, 6) + '\0');
    // Two zero blocks end a tar, here directly after the header, whatever size it declares.
    return header + std::string(1024, '\0');
}

struct ListedEntry {
    std::string path;
    unsigned type = 0;
    int permissions = 0;
    std::string data;
};

// Reads an archive back with libarchive; also reports its format.
inline std::vector<ListedEntry> listArchive(const std::filesystem::path& path, int* format = nullptr) {
    ScopedUTF8Locale utf8;
    archive* reader = archive_read_new();
    archive_read_support_filter_all(reader);
    archive_read_support_format_all(reader);
    // The raw format isn't part of "all"; it accepts input that no other format claims and lists
    // it as a single entry.
    archive_read_support_format_raw(reader);
    if (archive_read_open_filename(reader, path.c_str(), 65536) != ARCHIVE_OK) {
        throw std::runtime_error(archive_error_string(reader));
    }
    std::vector<ListedEntry> entries;
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
        // The reader reuses its entry for the next header, so the values are copied out here.
        ListedEntry listed{archive_entry_pathname_utf8(entry), archive_entry_filetype(entry),
                           static_cast<int>(archive_entry_perm(entry)), ""};
        char buffer[65536];
        la_ssize_t got;
        while ((got = archive_read_data(reader, buffer, sizeof buffer)) > 0) {
            listed.data.append(buffer, static_cast<std::size_t>(got));
        }
        entries.push_back(listed);
    }
    // The format is known only once a header has been read, and has to be fetched before the
    // reader is freed.
    if (format) *format = archive_format(reader);
    archive_read_free(reader);
    return entries;
}

}  // namespace varnel::testing
