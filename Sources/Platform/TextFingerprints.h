#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesselwick {

// A few hashed stretches of a text, chosen by what they hold (winnowing):
// the smallest hash of every run of kWindow stretches of kStretchBytes. Any
// part of a text at least kNeedleBytes long (a sentence) chooses some of
// them, and every one it chooses the whole text chose too. A stretch that
// long is rare where a trigram is everywhere, so a needle's few fingerprints
// name the texts that may hold it however large the board.
class TextFingerprints {
public:
    // About one fingerprint every thirteen bytes: the index holds about as
    // many bytes of fingerprints as of text.
    static constexpr std::size_t kStretchBytes = 8;
    static constexpr std::size_t kWindow = 25;
    // The shortest needle sure to choose a fingerprint.
    static constexpr std::size_t kNeedleBytes = kWindow + kStretchBytes - 1;
    // A needle's lookup ANDs at most this many: each is seldom in more than
    // its own text, and each costs a look into every segment of the index.
    static constexpr std::size_t kMaxNeedleFingerprints = 4;

    // The text's fingerprints in the order they stand, a repeat of the one
    // before left out; none for a text shorter than kNeedleBytes.
    static std::vector<std::uint64_t> of(std::string_view text);
    // The text's distinct fingerprints as the index's tokenizer is given them.
    static std::string indexable(std::string_view text);
    // An FTS5 query ANDing up to kMaxNeedleFingerprints of the needle's,
    // spread over it; none when it is shorter than kNeedleBytes.
    static std::optional<std::string> matchExpression(std::string_view needle);
};

}  // namespace tesselwick
