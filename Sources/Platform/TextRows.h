#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace tesselwick {

// The rows of the fingerprint index one kept text is spread over: a few
// pages each, so a row's fingerprints are few enough for a commit to write
// out. Rows overlap by a needle's window, so any stretch of the text that
// long lies whole in one of them.
class TextRows {
public:
    // A needle's fingerprints are taken from at most this much of its start.
    static constexpr std::size_t kWindowBytes = 1 << 10;
    // How far apart the rows of one text start.
    static constexpr std::size_t kRowBytes = 16 << 10;
    static constexpr int kRowBits = 10;
    static constexpr std::size_t kMaxRows = std::size_t(1) << kRowBits;
    // A text's first row is its own id, as its row in a whole-text index is,
    // so one mapping reads both; its later rows sit past every id, low
    // enough that a row id takes six bytes where it stands alone in the
    // index (a rare fingerprint's), with room for 2^30 texts.
    static constexpr std::int64_t kLaterRows = std::int64_t(1) << 40;

    static bool isFirst(std::int64_t row) { return row < kLaterRows; }
    static std::int64_t idOf(std::int64_t row) { return isFirst(row) ? row : (row - kLaterRows) >> kRowBits; }
    // The id of the text's row that starts `part` rows in.
    static std::int64_t rowOf(std::int64_t id, std::size_t part) {
        return part == 0 ? id : kLaterRows + (id << kRowBits) + static_cast<std::int64_t>(part);
    }
    // The end of a needle's window: at most kWindowBytes, never inside a character.
    static std::size_t windowEnd(std::string_view needle);
    // Each row of the text kept for `id` (below kLaterRows >> kRowBits), in
    // order: its row id and the part of the text it holds. An empty text has
    // none. The text is at most kMaxRows * kRowBytes long.
    static void forEach(std::int64_t id, std::string_view text,
                        const std::function<void(std::int64_t row, std::string_view part)>& each);
};

}  // namespace tesselwick
