#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tesselwick {

// How the store packs arrangement snapshots. The store lives in the core and
// the codec on the platform side, so the store is handed one when it is made.
class SnapshotCodec {
public:
    virtual ~SnapshotCodec() = default;

    // Nothing when compression fails; the store then keeps the plain bytes.
    // Outputs joined one after another must decompress to their inputs joined:
    // the store packs a snapshot in parts.
    virtual std::optional<std::string> compress(std::string_view bytes) const = 0;
    // Nothing when the bytes are not this codec's output or are damaged; the
    // store then reads them as plain JSON.
    virtual std::optional<std::string> decompress(std::string_view bytes) const = 0;
};

}  // namespace tesselwick
