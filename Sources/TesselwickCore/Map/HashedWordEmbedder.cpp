/*
 * Hashes each word to one bucket and a sign, adds these up and normalises the sum, so word order
 * has no effect and repeated words weigh more.
 */
#include "Map/HashedWordEmbedder.h"

#include "Foundation/FNV1a.h"
#include "Map/Tokenizer.h"
#include "Map/VectorMath.h"

namespace tesselwick {

std::uint64_t HashedWordEmbedder::fnv1a(std::string_view text) { return FNV1a::hash(text); }

std::optional<std::vector<float>> HashedWordEmbedder::embed(std::string_view text) const {
    return embed(Tokenizer::words(text, true, 2));
}

std::optional<std::vector<float>> HashedWordEmbedder::embed(const std::vector<std::string>& words) const {
    if (words.empty() || dimension_ < 1) return std::nullopt;
    std::vector<float> buckets(static_cast<std::size_t>(dimension_), 0.0f);
    for (const std::string& word : words) {
        const std::uint64_t h = fnv1a(word);
        // With 256 buckets a hash of 515 adds 1 to bucket 3; with the top bit set a word subtracts
        // instead, so colliding words may cancel.
        buckets[h % static_cast<std::uint64_t>(dimension_)] += (h >> 63) == 0 ? 1.0f : -1.0f;
    }
    return VectorMath::normalized(buckets);
}

}  // namespace tesselwick
