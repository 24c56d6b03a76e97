/*
 * Moves a rectangle to a free place among obstacles without resizing it. A rectangle that overlaps
 * nothing comes back unchanged. Otherwise the edges of the nearest obstacles supply possible
 * corner positions, which are tried in order of distance from the original corner until one keeps
 * the clearance from the full obstacle list. If none does, the rectangle goes to the right of all
 * obstacles.
 */
#include <algorithm>
#include <cmath>
#include <numeric>

#include "Layout/GroupLayout.h"

namespace tesselwick::GroupLayout {

namespace {

// Only the nearest obstacles supply candidate edges, which bounds the search.
constexpr std::size_t kNearestObstacles = 60;

// Strict comparisons, so rectangles that merely share an edge do not overlap: x ranges 0 to 200
// and 200 to 400 are apart.
bool overlaps(const Rect& r, const Rect& o) {
    return r.minX() < o.maxX() && o.minX() < r.maxX() && r.minY() < o.maxY() && o.minY() < r.maxY();
}

// Lying exactly at the clearance distance counts as clear.
bool keepsClear(const Rect& r, const Rect& o, double clearance) {
    return !(r.minX() < o.maxX() + clearance && r.maxX() > o.minX() - clearance &&
             r.minY() < o.maxY() + clearance && r.maxY() > o.minY() - clearance);
}

double distance(double x, double y, Point to) { return std::hypot(x - to.x, y - to.y); }

// Returns indexes into `obstacles`, ranked by the distance between top-left corners, not between
// facing edges.
std::vector<std::size_t> nearestObstacles(const Rect& rect, std::span<const Rect> obstacles) {
    const Point corner{rect.minX(), rect.minY()};
    std::vector<double> distances;
    for (const Rect& o : obstacles) distances.push_back(distance(o.origin.x, o.origin.y, corner));
    std::vector<std::size_t> order(obstacles.size());
    std::iota(order.begin(), order.end(), 0);
    const std::size_t kept = std::min(kNearestObstacles, order.size());
    // Index as the tie-break gives the same first entries as a stable sort.
    std::partial_sort(order.begin(), order.begin() + kept, order.end(), [&](std::size_t a, std::size_t b) {
        if (distances[a] != distances[b]) return distances[a] < distances[b];
        return a < b;
    });
    order.resize(kept);
    return order;
}

std::vector<double> sortedUnique(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

struct Candidate {
    double x, y, distance;
};

// Each obstacle adds two x and two y values at which `rect` would sit exactly at the clearance.
// For an obstacle spanning x 100 to 300, a rect 200 wide and a clearance of 40, these are 340 on
// its right and 100 - 40 - 200 = -140 on its left. The rect's own x and y are in the lists too, so
// a move along a single axis is possible.
std::vector<Candidate> candidates(const Rect& rect, std::span<const Rect> obstacles, double clearance) {
    std::vector<double> xs{rect.minX()};
    std::vector<double> ys{rect.minY()};
    for (std::size_t index : nearestObstacles(rect, obstacles)) {
        const Rect& o = obstacles[index];
        xs.push_back(o.maxX() + clearance);
        xs.push_back(o.minX() - clearance - rect.width());
        ys.push_back(o.maxY() + clearance);
        ys.push_back(o.minY() - clearance - rect.height());
    }
    const Point corner{rect.minX(), rect.minY()};
    std::vector<Candidate> result;
    for (double x : sortedUnique(std::move(xs))) {
        // `ys` is copied here, not moved, because the next x needs it again.
        for (double y : sortedUnique(ys)) result.push_back({x, y, distance(x, y, corner)});
    }
    // Ties go to the smaller y, then the smaller x, so the outcome does not depend on how
    // std::sort treats equal distances.
    std::sort(result.begin(), result.end(), [](const Candidate& a, const Candidate& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        if (a.y != b.y) return a.y < b.y;
        return a.x < b.x;
    });
    return result;
}

}  // namespace

Rect nearestFreeRect(const Rect& rect, std::span<const Rect> obstacles, double clearance) {
    // Tests overlap, not clearance: a rect 10 away from an obstacle stays put even when the
    // clearance is 40. An empty obstacle list also returns here, which the call to front() below
    // relies on.
    if (std::none_of(obstacles.begin(), obstacles.end(), [&](const Rect& o) { return overlaps(rect, o); })) {
        return rect;
    }
    const Size size{rect.width(), rect.height()};
    for (const Candidate& candidate : candidates(rect, obstacles, clearance)) {
        const Rect placed({candidate.x, candidate.y}, size);
        // Checks the full list, since a candidate built from the nearest obstacles may still
        // collide with a farther one.
        if (std::all_of(obstacles.begin(), obstacles.end(),
                        [&](const Rect& o) { return keepsClear(placed, o, clearance); })) {
            return placed;
        }
    }
    // Past the rightmost edge plus the clearance, the rect is clear in x whatever its height, so
    // its y can stay as it was.
    double rightmost = obstacles.front().maxX();
    for (const Rect& o : obstacles) rightmost = std::max(rightmost, o.maxX());
    return Rect({std::max(rect.minX(), rightmost + clearance), rect.minY()}, size);
}

}  // namespace tesselwick::GroupLayout
