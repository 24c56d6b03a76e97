#include "Platform/TextFingerprints.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

namespace tesselwick {

namespace {

// 40 bits: collisions among a board's millions of fingerprints stay rare,
// and a rare one costs a candidate that its text then rejects.
constexpr std::size_t kTokenCharacters = 8;

std::uint64_t load(const char* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

static_assert(TextFingerprints::kStretchBytes == 8, "a stretch is a word");
// One wide multiply mixes it: every stretch of a text is hashed.
std::uint64_t stretchHash(const char* bytes) {
    const unsigned __int128 product = static_cast<unsigned __int128>(load(bytes) ^ 0xa0761d6478bd642fULL) *
                                      0xe7037ed1a0b428dbULL;
    return static_cast<std::uint64_t>(product >> 64) ^ static_cast<std::uint64_t>(product);
}

std::string token(std::uint64_t fingerprint) {
    static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz234567";
    std::string text(kTokenCharacters, ' ');
    for (char& digit : text) {
        digit = kDigits[fingerprint & 31];
        fingerprint >>= 5;
    }
    return text;
}

}  // namespace

std::vector<std::uint64_t> TextFingerprints::of(std::string_view text) {
    std::vector<std::uint64_t> chosen;
    if (text.size() < kNeedleBytes) return chosen;
    chosen.reserve(2 * text.size() / kWindow);
    // The window's candidates for its smallest hash, rising, the last of equals kept:
    // which one a window chooses depends on its own stretches alone.
    struct Stretch {
        std::size_t at;
        std::uint64_t hash;
    };
    std::array<Stretch, kWindow> rising{};
    std::size_t head = 0;
    std::size_t tail = 0;
    const std::size_t stretches = text.size() - kStretchBytes + 1;
    for (std::size_t at = 0; at < stretches; ++at) {
        if (tail > head && rising[head % kWindow].at + kWindow <= at) ++head;
        const std::uint64_t hash = stretchHash(text.data() + at);
        while (tail > head && rising[(tail - 1) % kWindow].hash >= hash) --tail;
        rising[tail++ % kWindow] = {at, hash};
        if (at + 1 < kWindow) continue;
        // A window that keeps its predecessor's choice chooses the same hash.
        const std::uint64_t smallest = rising[head % kWindow].hash;
        if (chosen.empty() || chosen.back() != smallest) chosen.push_back(smallest);
    }
    return chosen;
}

std::string TextFingerprints::indexable(std::string_view text) {
    std::vector<std::uint64_t> fingerprints = of(text);
    std::sort(fingerprints.begin(), fingerprints.end());
    fingerprints.erase(std::unique(fingerprints.begin(), fingerprints.end()), fingerprints.end());
    std::string tokens;
    tokens.reserve(fingerprints.size() * (kTokenCharacters + 1));
    for (const std::uint64_t fingerprint : fingerprints) {
        if (!tokens.empty()) tokens += ' ';
        tokens += token(fingerprint);
    }
    return tokens;
}

std::optional<std::string> TextFingerprints::matchExpression(std::string_view needle) {
    const std::vector<std::uint64_t> fingerprints = of(needle);
    if (fingerprints.empty()) return std::nullopt;
    const std::size_t step = (fingerprints.size() + kMaxNeedleFingerprints - 1) / kMaxNeedleFingerprints;
    std::set<std::uint64_t> taken;
    std::string expression;
    for (std::size_t k = 0; k < fingerprints.size(); k += step) {
        if (!taken.insert(fingerprints[k]).second) continue;
        if (!expression.empty()) expression += " AND ";
        expression += '"' + token(fingerprints[k]) + '"';
    }
    return expression;
}

}  // namespace tesselwick
