/*
 * Groups map points into named clusters and places them. Vectors are normalised, k is chosen by
 * silhouette, k-means assigns the points, and the centres projected to two dimensions become the
 * cluster anchors. Within a cluster, the members are ordered by a projection of their own. Three
 * points or fewer skip all this and form one cluster. The layout step takes finished clusters and
 * passes them to GroupLayout with the card sizes.
 */
#include "Map/SimilarityMap.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Layout/GroupLayout.h"
#include "Map/ClusterNamer.h"
#include "Map/PCA.h"
#include "Map/VectorMath.h"

namespace tesselwick::SimilarityMap {

namespace {

constexpr int kProjectionIterations = 60;
constexpr std::size_t kChooseKSample = 400;

// Layout converts anchors to integers: a non-finite one would be undefined.
Point finiteAnchor(Point anchor) { return anchor.isFinite() ? anchor : Point{}; }

// Ascending, NaN after every number, ties by index.
bool lessThan(double a, std::size_t i, double b, std::size_t j) {
    // Plain < would make NaN equivalent to every number, which breaks the strict weak ordering
    // std::sort requires. The index tie-break makes the order total, so an unstable sort still
    // gives one result.
    const bool aNaN = std::isnan(a), bNaN = std::isnan(b);
    if (aNaN != bNaN) return bNaN;
    if (!aNaN && a != b) return a < b;
    return i < j;
}

std::vector<ClusterNamer::Member> membersOf(std::span<const MapPoint> points, const std::vector<std::size_t>& indices) {
    std::vector<ClusterNamer::Member> members;
    members.reserve(indices.size());
    for (std::size_t i : indices) members.push_back({points[i].words, points[i].category});
    return members;
}

// Needs at least one point. Members keep their input order and the anchor keeps its default.
Cluster singleCluster(std::span<const MapPoint> points) {
    std::vector<std::size_t> all(points.size());
    std::iota(all.begin(), all.end(), 0);
    Cluster cluster;
    cluster.name = ClusterNamer::names({membersOf(points, all)}).front();
    for (const MapPoint& point : points) cluster.members.push_back(point.id);
    return cluster;
}

}  // namespace

KMeans::Range suggestedKRange(std::size_t count) {
    // The upper end grows with the square root of half the count: 4 points give 2 to 3, 50 give 2
    // to 7, and from 288 on the cap of 14 holds.
    const int root = static_cast<int>(std::floor(std::sqrt(static_cast<double>(count) * 0.5)));
    return {2, std::min(14, std::max(2, root + 2))};
}

std::vector<std::size_t> orderForGrid(std::span<const std::vector<float>> vectors) {
    const std::size_t n = vectors.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    if (n < 3) return order;
    const std::vector<Point> p = PCA::project2D(vectors, kProjectionIterations);
    const std::size_t columns = static_cast<std::size_t>(GroupLayout::columns(static_cast<std::int64_t>(n)));
    // The first component decides which row a point falls in, the second its place within the row.
    // With 7 points and 3 columns, the x order is cut into runs of 3, 3 and 1, and each run is
    // then sorted by y.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lessThan(p[a].x, a, p[b].x, b); });
    for (std::size_t start = 0; start < n; start += columns) {
        auto end = order.begin() + static_cast<std::ptrdiff_t>(std::min(n, start + columns));
        std::sort(order.begin() + static_cast<std::ptrdiff_t>(start), end,
                  [&](std::size_t a, std::size_t b) { return lessThan(p[a].y, a, p[b].y, b); });
    }
    return order;
}

std::vector<Cluster> clusters(std::span<const MapPoint> points, std::uint64_t seed, unsigned threads) {
    if (points.empty()) return {};
    if (points.size() <= 3) return {singleCluster(points)};
    std::vector<std::vector<float>> normalized;
    normalized.reserve(points.size());
    // Between unit vectors the squared distance is 2 − 2 · cosine, so k-means compares direction
    // and not magnitude.
    for (const MapPoint& point : points) normalized.push_back(VectorMath::normalized(point.vector));

    const KMeans kMeans{50, seed, threads};
    const int k = kMeans.chooseK(normalized, suggestedKRange(points.size()), kChooseKSample);
    const KMeans::Result result = kMeans.fit(normalized, k);

    std::vector<std::vector<std::size_t>> groups(result.centroids.size());
    for (std::size_t i = 0; i < result.assignments.size(); ++i) groups[result.assignments[i]].push_back(i);
    std::vector<std::vector<std::size_t>> kept;
    std::vector<std::vector<float>> centres;
    std::vector<std::vector<ClusterNamer::Member>> namedGroups;
    for (std::size_t c = 0; c < groups.size(); ++c) {
        // Skipping an empty cluster in all three lists at once keeps them parallel, so one index g
        // later finds the members, anchor and name of the same cluster.
        if (groups[c].empty()) continue;
        kept.push_back(groups[c]);
        centres.push_back(result.centroids[c]);
        namedGroups.push_back(membersOf(points, groups[c]));
    }
    const std::vector<Point> anchors = PCA::project2D(centres, kProjectionIterations);
    const std::vector<std::string> names = ClusterNamer::names(namedGroups);

    std::vector<Cluster> clusters;
    for (std::size_t g = 0; g < kept.size(); ++g) {
        std::vector<std::vector<float>> vectors;
        for (std::size_t i : kept[g]) vectors.push_back(normalized[i]);
        Cluster cluster{names[g], {}, finiteAnchor(anchors[g])};
        // A position counts within this cluster, so it goes through kept[g] to reach the point:
        // with kept[g] = {4, 9, 12}, position 2 is point 12.
        for (std::size_t position : orderForGrid(vectors)) cluster.members.push_back(points[kept[g][position]].id);
        clusters.push_back(std::move(cluster));
    }
    return clusters;
}

LayoutResult layout(std::span<const Cluster> clusters, const std::unordered_map<UUID, Size>& sizes, Point at) {
    std::vector<LayoutGroup> groups;
    groups.reserve(clusters.size());
    // The anchor is checked again because a caller can pass clusters that were not built by the
    // function above.
    for (const Cluster& cluster : clusters) groups.push_back({cluster.name, cluster.members, finiteAnchor(cluster.anchor)});
    return GroupLayout::layout(groups, sizes, at);
}

}  // namespace tesselwick::SimilarityMap
