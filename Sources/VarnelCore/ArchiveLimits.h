#pragma once

#include <cstdint>

namespace varnel {

// The archive engine's limits; decimal, so 2 GB is 2,000,000,000 bytes.
struct ArchiveLimits {
    std::int64_t entries = 10'000;            // headers read by extract
    std::int64_t entryBytes = 2'000'000'000;  // declared size of one entry
    std::int64_t unpackedBytes = 2'000'000'000;
    // Unpacked bytes may not pass the larger of the floor and the ratio times
    // the archive's size, so a small archive cannot fill the disk.
    std::int64_t expansionFloor = 100'000'000;
    std::int64_t expansionRatio = 1'000;
    std::int64_t writtenItems = 10'000;  // files and folders packed by write
    std::int64_t packedBytes = 2'000'000'000;
};

}  // namespace varnel
