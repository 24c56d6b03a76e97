#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Map/TextEmbedder.h"

namespace tesselwick {

// Words hashed into signed buckets: a text embedding that needs no language
// model. Unit length unless every bucket cancels to 0.
class HashedWordEmbedder : public TextEmbedder {
public:
    explicit HashedWordEmbedder(int dimension = 256) : dimension_(dimension) {}

    int dimension() const override { return dimension_; }
    // The embedding of the text's word list.
    std::optional<std::vector<float>> embed(std::string_view text) const override;
    // None for no words (or no buckets).
    std::optional<std::vector<float>> embed(const std::vector<std::string>& words) const;

    static std::uint64_t fnv1a(std::string_view text);

    friend bool operator==(const HashedWordEmbedder&, const HashedWordEmbedder&) = default;

private:
    int dimension_;
};

}  // namespace tesselwick
