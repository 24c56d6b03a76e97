#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "Map/TextEmbedder.h"

namespace tesselwick {

// A platform sentence embedding for one language, shared by reference; a lock
// serialises every request, so one instance serves many threads.
class SentenceEmbedder : public TextEmbedder {
public:
    // The platform's embedding: a text's vector in double precision, or none.
    using Embedding = std::function<std::optional<std::vector<double>>(std::string_view)>;

    // None when the platform has no sentence embedding for the language. This
    // platform has none for any language.
    static std::shared_ptr<SentenceEmbedder> make(std::string_view language);

    SentenceEmbedder(Embedding embedding, int dimension) : embedding_(std::move(embedding)), dimension_(dimension) {}

    int dimension() const override { return dimension_; }
    // None for an empty text or when the embedding gives none; not normalised.
    std::optional<std::vector<float>> embed(std::string_view text) const override;

private:
    Embedding embedding_;
    mutable std::mutex lock_;
    int dimension_;
};

}  // namespace tesselwick
