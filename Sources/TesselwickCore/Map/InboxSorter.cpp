#include "Map/InboxSorter.h"

#include <limits>
#include <optional>

#include "Map/VectorMath.h"

namespace tesselwick::InboxSorter {

namespace {

struct GroupSummary {
    UUID id;
    std::vector<float> centroid;  // unit length, or zeros
    float cohesion = 0;           // mean similarity of the members to the centroid
};

// None for a group without members, or whose members' vectors differ in
// length (no centroid can be formed for them).
std::optional<GroupSummary> summary(const UUID& id, const std::vector<MapPoint>& members) {
    if (members.empty()) return std::nullopt;
    std::vector<std::vector<float>> unit;
    unit.reserve(members.size());
    for (const MapPoint& member : members) {
        if (member.vector.size() != members.front().vector.size()) return std::nullopt;
        unit.push_back(VectorMath::normalized(member.vector));
    }
    GroupSummary group{id, VectorMath::normalized(VectorMath::mean(unit)), 0};
    float sum = 0;
    for (const std::vector<float>& member : unit) sum += VectorMath::dot(member, group.centroid);
    group.cohesion = sum / static_cast<float>(unit.size());
    return group;
}

// The map walks groups in id order, which is their id text order.
std::vector<GroupSummary> summaries(const std::map<UUID, std::vector<MapPoint>>& groups) {
    std::vector<GroupSummary> result;
    for (const auto& [id, members] : groups)
        if (std::optional<GroupSummary> group = summary(id, members)) result.push_back(std::move(*group));
    return result;
}

// The most similar summary of the vector's length; the first wins a tie.
// A NaN similarity never compares greater, so it can never be the best.
struct Best {
    const GroupSummary* group = nullptr;
    float similarity = -std::numeric_limits<float>::infinity();
};

Best bestGroup(const std::vector<float>& unit, const std::vector<GroupSummary>& groups) {
    Best best;
    for (const GroupSummary& group : groups) {
        if (group.centroid.size() != unit.size()) continue;
        const float similarity = VectorMath::dot(unit, group.centroid);
        if (similarity > best.similarity) best = {&group, similarity};
    }
    return best;
}

}  // namespace

Result assign(const std::vector<MapPoint>& inbox, const std::map<UUID, std::vector<MapPoint>>& groups,
              float tolerance) {
    const std::vector<GroupSummary> groupSummaries = summaries(groups);
    Result result;
    for (const MapPoint& file : inbox) {
        const Best best = bestGroup(VectorMath::normalized(file.vector), groupSummaries);
        // Only the best group is asked: falling short of its bar makes a leftover.
        if (best.group && best.similarity > 0 && best.similarity >= tolerance * best.group->cohesion)
            result.assignments[file.id] = best.group->id;
        else
            result.leftovers.push_back(file.id);
    }
    return result;
}

}  // namespace tesselwick::InboxSorter
