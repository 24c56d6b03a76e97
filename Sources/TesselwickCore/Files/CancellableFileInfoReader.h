#pragma once

#include <functional>

#include "Files/FileInfoReader.h"

namespace tesselwick {

// Reads through another reader until `isCancelled` says stop; from then on
// every entry reads as unreadable, so a scan over it skips the rest of its
// folder without reading a file or entering a subfolder. Safe from several
// threads when both the reader and the test are.
class CancellableFileInfoReader final : public FileInfoReader {
public:
    CancellableFileInfoReader(const FileInfoReader& reader, std::function<bool()> isCancelled)
        : reader_(reader), isCancelled_(std::move(isCancelled)) {}

    std::optional<FileInfo> readEntry(int directoryFD, const std::string& name,
                                      std::string path) const override {
        if (isCancelled_()) return std::nullopt;
        return reader_.readEntry(directoryFD, name, std::move(path));
    }

private:
    const FileInfoReader& reader_;
    std::function<bool()> isCancelled_;
};

}  // namespace tesselwick
