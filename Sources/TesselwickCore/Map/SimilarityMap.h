#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/Point.h"
#include "Foundation/Size.h"
#include "Foundation/UUID.h"
#include "Layout/LayoutResult.h"
#include "Map/KMeans.h"
#include "Map/MapPoint.h"

namespace tesselwick::SimilarityMap {

struct Cluster {
    std::string name;
    std::vector<UUID> members;  // in grid order
    Point anchor;               // in the projection of the cluster centres; always finite

    friend bool operator==(const Cluster&, const Cluster&) = default;
};

// Named, anchored clusters of the points: k chosen by silhouette, seeded
// k-means, empty clusters dropped. `threads` only spreads the work.
std::vector<Cluster> clusters(std::span<const MapPoint> points, std::uint64_t seed, unsigned threads = 0);

// 2 … min(14, max(2, ⌊√(n × 0.5)⌋ + 2)).
KMeans::Range suggestedKRange(std::size_t count);

// A permutation of the indices that puts similar vectors next to each other in
// a grid of GroupLayout::columns(n) columns.
std::vector<std::size_t> orderForGrid(std::span<const std::vector<float>> vectors);

LayoutResult layout(std::span<const Cluster> clusters, const std::unordered_map<UUID, Size>& sizes, Point at);

}  // namespace tesselwick::SimilarityMap
