#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Persistence/SnapshotCodec.h"

namespace tesselwick {

// Snapshot compression on zstd. Decompression stops at an output cap, so a
// damaged or hostile blob cannot exhaust memory.
class Compression : public SnapshotCodec {
public:
    static constexpr int kLevel = 1;
    static constexpr std::size_t kDefaultMaxOutputBytes = std::size_t{256} << 20;

    explicit Compression(std::size_t maxOutputBytes = kDefaultMaxOutputBytes) : maxOutputBytes_(maxOutputBytes) {}

    // Whether the bytes start with a zstd frame's magic number.
    static bool isFrame(std::string_view bytes);

    std::optional<std::string> compress(std::string_view bytes) const override;
    // Nothing for bytes that are not zstd frames, for a truncated or corrupt
    // frame, and for output beyond the cap.
    std::optional<std::string> decompress(std::string_view bytes) const override;

private:
    std::size_t maxOutputBytes_;
};

}  // namespace tesselwick
