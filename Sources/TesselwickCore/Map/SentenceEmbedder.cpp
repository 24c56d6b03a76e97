/*
 * Passes text to the supplied embedding function under a lock and narrows its doubles to floats.
 */
#include "Map/SentenceEmbedder.h"

namespace tesselwick {

std::shared_ptr<SentenceEmbedder> SentenceEmbedder::make(std::string_view) { return nullptr; }

std::optional<std::vector<float>> SentenceEmbedder::embed(std::string_view text) const {
    if (text.empty()) return std::nullopt;
    // Declared outside the locked block so that the conversion runs without holding the lock.
    std::optional<std::vector<double>> vector;
    {
        std::lock_guard lock(lock_);
        vector = embedding_(text);
    }
    if (!vector) return std::nullopt;
    return std::vector<float>(vector->begin(), vector->end());
}

}  // namespace tesselwick
