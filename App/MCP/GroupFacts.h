#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Canvas/BoardDocument.h"

namespace tesselwick {

// What list_groups says of every region, gathered in one pass over a board's
// items: asking the document region by region (descendants, isRowsGroup,
// isGridRegion, isExcludedFromAISorting) looks each child up again, and on a
// large board those lookups were most of the call. Valid while the document
// is unchanged.
class GroupFacts {
public:
    explicit GroupFacts(const BoardDocument& document);

    // Every region, in id order.
    std::vector<const CanvasItem*> regions() const;
    // File cards without a parent.
    std::int64_t looseFiles() const { return loose_; }
    // File cards nested at any depth below the region.
    std::int64_t files(const UUID& region) const { return at(region).nestedFiles; }
    // File cards directly in the region.
    std::int64_t directFiles(const UUID& region) const { return at(region).directFiles; }
    // The region or a region around it is protected from AI sorting.
    bool isProtected(const UUID& region) const;
    // "row", "rows", "grid" or "free".
    std::string_view layout(const CanvasItem& region) const;

private:
    struct Container {
        const CanvasItem* item;
        bool hasRow = false;
        bool allFitGrid = true;
        std::int64_t directFiles = 0;
        std::int64_t nestedFiles = 0;
    };
    // Ids compared as two words: the id's own equality calls memcmp, which
    // dominated the lookups.
    struct SameID {
        bool operator()(const UUID& a, const UUID& b) const {
            return __builtin_memcmp(a.bytes().data(), b.bytes().data(), 16) == 0;
        }
    };

    const Container& at(const UUID& id) const { return containers_[index_.at(id)]; }
    std::optional<std::size_t> indexOf(const std::optional<UUID>& id) const;
    void countNestedFiles();

    std::vector<Container> containers_;  // every item but file cards, in id order
    std::unordered_map<UUID, std::size_t, std::hash<UUID>, SameID> index_;
    std::int64_t loose_ = 0;
};

}  // namespace tesselwick
