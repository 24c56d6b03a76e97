#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Files/FileInfo.h"

namespace tesselwick {

// Where the organizer keeps what it learned about each file, so that a file
// is read again only once it has changed. Implementations may be called from
// many threads at once.
class SignalCache {
public:
    // What the organizer learned about one file.
    struct Signals {
        std::optional<std::string> snippet;
        std::optional<std::vector<float>> image;  // image feature vector

        friend bool operator==(const Signals&, const Signals&) = default;
    };

    virtual ~SignalCache() = default;

    // The cached signals, or nothing when absent or stale: taken from another
    // version of the file, or holding a print another descriptor made. Never throws.
    virtual std::optional<Signals> signals(const FileInfo& file) noexcept = 0;
    // Best effort: a failure is dropped.
    virtual void storeSignals(const Signals& signals, const FileInfo& file) noexcept = 0;
};

}  // namespace tesselwick
