/*
 * Turns groups of cards into placed regions and card positions. Each group is first packed on its
 * own around a zero origin, then the region sizes are arranged as a whole and shifted to the
 * requested point. layout adds each region's corner to its cards' local origins, while
 * layoutBounds stops at the frames and returns their union. Both take the same path up to the
 * frames, so their bounds agree.
 */
#include <algorithm>

#include "Layout/GroupLayout.h"

namespace tesselwick::GroupLayout {

namespace {

// `group` points into the caller's span, which must outlive this entry. `sizes` and
// `packing.origins` run parallel to the group's members.
struct PackedGroup {
    const LayoutGroup* group;
    std::vector<Size> sizes;
    Packing packing;
};

std::vector<PackedGroup> packGroups(std::span<const LayoutGroup> groups,
                                    const std::unordered_map<UUID, Size>& sizes) {
    std::vector<PackedGroup> packed;
    for (const LayoutGroup& group : groups) {
        // Groups without members get no region. If that leaves nothing, the callers return before
        // placedFrames.
        if (group.members.empty()) continue;
        PackedGroup entry{&group, {}, {}};
        entry.sizes.reserve(group.members.size());
        for (const UUID& member : group.members) {
            const auto found = sizes.find(member);
            entry.sizes.push_back(found == sizes.end() ? cardSize : found->second);
        }
        // Packing at a zero origin keeps card positions relative to the region, whose place is not
        // known yet.
        entry.packing = pack(entry.sizes, columns(static_cast<std::int64_t>(group.members.size())), {0, 0});
        packed.push_back(std::move(entry));
    }
    return packed;
}

std::vector<Rect> arrange(const std::vector<PackedGroup>& packed) {
    std::vector<Size> regionSizes;
    std::vector<Point> anchors;
    // One group without an anchor sends all regions to the shelves. `anchors` is then shorter than
    // `regionSizes`, and anchoredFrames needs one size per anchor.
    bool everyGroupAnchored = true;
    for (const PackedGroup& entry : packed) {
        regionSizes.push_back(entry.packing.regionSize);
        if (entry.group->anchor) {
            anchors.push_back(*entry.group->anchor);
        } else {
            everyGroupAnchored = false;
        }
    }
    return everyGroupAnchored ? anchoredFrames(anchors, regionSizes) : shelfPack(regionSizes);
}

// The region frames, arranged and moved so that their top-left lands on `at`.
std::vector<Rect> placedFrames(const std::vector<PackedGroup>& packed, Point at) {
    std::vector<Rect> frames = arrange(packed);
    // Needs at least one frame, which both callers ensure by returning early when nothing was
    // packed.
    const Rect bounds = *Rect::unionOf(frames);
    // One shift for all frames keeps their relative positions: with bounds starting at (-50, 30)
    // and `at` (100, 100), each moves by (150, 70).
    for (Rect& frame : frames) frame = frame.offsetBy(at.x - bounds.minX(), at.y - bounds.minY());
    return frames;
}

}  // namespace

std::optional<Rect> layoutBounds(std::span<const LayoutGroup> groups, const std::unordered_map<UUID, Size>& sizes,
                                 Point at) {
    const std::vector<PackedGroup> packed = packGroups(groups, sizes);
    if (packed.empty()) return std::nullopt;
    return Rect::unionOf(placedFrames(packed, at));
}

LayoutResult layout(std::span<const LayoutGroup> groups, const std::unordered_map<UUID, Size>& sizes,
                    Point at) {
    LayoutResult result;
    const std::vector<PackedGroup> packed = packGroups(groups, sizes);
    if (packed.empty()) return result;

    const std::vector<Rect> frames = placedFrames(packed, at);
    for (std::size_t i = 0; i < packed.size(); ++i) {
        // The frames come in the order of `packed`, so index i names the same region in both.
        const PackedGroup& entry = packed[i];
        const Rect& frame = frames[i];
        const std::vector<UUID>& members = entry.group->members;
        for (std::size_t j = 0; j < members.size(); ++j) {
            const Point origin = entry.packing.origins[j];
            // A card listed more than once keeps its last placement.
            result.origins[members[j]] = {origin.x + frame.minX(), origin.y + frame.minY()};
            result.sizes[members[j]] = entry.sizes[j];
        }
        // The colour follows the position among packed groups, so a skipped empty group does not
        // use up a colour.
        result.regions.push_back({entry.group->title, frame,
                                  canvasColorCycling(static_cast<std::int64_t>(i)), members, std::nullopt});
    }
    return result;
}

}  // namespace tesselwick::GroupLayout
