/*
 * Gives the extension tests a throwaway setting and the means to inspect what was written into it.
 * ExtensionFixture redirects XDG_RUNTIME_DIR to its own folder and keeps the fake bridge in a
 * second one, so the bridge never appears in listings of the runtime folder. The free functions
 * read back archives, permissions and folder contents as plain values that tests can compare.
 */
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "Core/Persistence/TemporaryFolder.h"
#include "MCP/ClaudeExtension.h"
#include "Support/ScopedEnvironment.h"

namespace tesselwick::testing {

struct ArchivedFile {
    std::string name;
    bool regular = false;
    unsigned mode = 0;  // permission bits
    std::string bytes;
    // Compares all four fields, so a single check covers name, file type, mode and content.
    friend bool operator==(const ArchivedFile&, const ArchivedFile&) = default;
};

// Every entry of the ZIP at `path`, in order, read back with libarchive.
inline std::vector<ArchivedFile> readArchive(const std::filesystem::path& path) {
    std::vector<ArchivedFile> files;
    archive* reader = archive_read_new();
    archive_read_support_format_zip(reader);
    // A file that cannot be opened gives an empty list, so callers check the count before
    // indexing.
    if (archive_read_open_filename(reader, path.c_str(), 16384) != ARCHIVE_OK) {
        archive_read_free(reader);
        return files;
    }
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
        ArchivedFile file{archive_entry_pathname(entry), archive_entry_filetype(entry) == AE_IFREG,
                          static_cast<unsigned>(archive_entry_perm(entry)), {}};
        char buffer[8192];
        // The count is signed because libarchive returns 0 at the end of an entry and a negative
        // value on an error; both end the loop.
        for (la_ssize_t count; (count = archive_read_data(reader, buffer, sizeof buffer)) > 0;)
            file.bytes.append(buffer, static_cast<std::size_t>(count));
        files.push_back(std::move(file));
    }
    archive_read_free(reader);
    return files;
}

inline unsigned permissions(const std::filesystem::path& path) {
    struct stat info {};
    // Looks at a symbolic link itself, not at its target. A missing path gives 0.
    if (lstat(path.c_str(), &info) != 0) return 0;
    // Keeps the set-user, set-group and sticky bits too, so a comparison with 0700 also shows that
    // none of them is set.
    return info.st_mode & 07777;
}

inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // The iterator's order is unspecified; sorting makes lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// A private runtime folder for the packages and a fake bridge program.
struct ExtensionFixture {
    TemporaryFolder runtime;
    TemporaryFolder app;
    // Reads the path of runtime, which must therefore be declared earlier.
    ScopedEnvironment runtimeDir{"XDG_RUNTIME_DIR", runtime.path().string()};
    std::string bridgeBytes;
    ClaudeExtension::Bundle bundle;

    ExtensionFixture() {
        // As 7919 is odd, each run of 256 bytes holds every byte value once, zero included. A copy
        // that stopped at a zero byte or changed line endings would differ.
        for (int index = 0; index < 3000; ++index) bridgeBytes.push_back(static_cast<char>((index * 7919) % 256));
        bundle.bridge = app.path() / "tesselwick-mcp";
        std::ofstream(bundle.bridge, std::ios::binary) << bridgeBytes;
        // A newly written file has no execute permission, and make() rejects such a bridge.
        chmod(bundle.bridge.c_str(), 0755);
        bundle.iconPNG = "\x89PNG fake icon";
        bundle.version = "2.3.4";
    }
};

}  // namespace tesselwick::testing
