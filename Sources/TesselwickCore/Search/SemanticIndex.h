#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "Foundation/UUID.h"

namespace tesselwick {

// Unit-length meaning and feature vectors by card id, searched by cosine
// similarity. Vectors of different lengths sit side by side and are never compared.
class SemanticIndex {
public:
    struct Result {
        UUID id;
        float score;
        friend bool operator==(const Result&, const Result&) = default;
    };

    // Never changed once stored, so a copy of the index (a search's snapshot
    // taken while the board reads) shares the vectors instead of doubling them.
    using SharedVector = std::shared_ptr<const std::vector<float>>;
    using Vectors = std::unordered_map<UUID, SharedVector>;

    bool contains(const UUID& id) const { return features_.contains(id); }
    // The number of cards with a feature vector.
    std::size_t count() const { return features_.size(); }
    const Vectors& features() const { return features_; }
    // Changes with every set and remove, so a copy taken earlier can be told stale.
    std::uint64_t revision() const { return revision_; }

    // Stores both vectors normalized; an absent meaning removes the card's meaning vector.
    void set(const UUID& id, const std::optional<std::vector<float>>& meaning, std::span<const float> features);
    void remove(const UUID& id);

    // Cards closest in meaning to `query`: only when the best score reaches
    // `floor`, then the leading run at or above max(floor, relative × best).
    std::vector<Result> search(std::span<const float> query, std::size_t limit, float floor, float relative) const;
    // Cards whose feature vectors score at least `floor` against the card's own, the card excluded.
    std::vector<Result> similar(const UUID& id, std::size_t limit, float floor) const;

private:
    Vectors meaning_;
    Vectors features_;
    std::uint64_t revision_ = 0;
};

}  // namespace tesselwick
