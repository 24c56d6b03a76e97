#pragma once

#include <cstddef>
#include <utility>

namespace tesselwick {

// Finds keys asked for in ascending order in an ordered map. When many keys
// are asked for, one walk along the map costs less than a search for each,
// so the lookup walks on from where it last stopped; for a few it searches.
template <typename Map>
class AscendingLookup {
public:
    using Iterator = decltype(std::declval<Map&>().begin());

    AscendingLookup(Map& map, std::size_t keys)
        : map_(map), walks_(keys * kWalkRatio >= map.size()), at_(map.begin()) {}

    // The first entry whose key is not below `key`, as lower_bound gives it.
    Iterator operator()(const typename Map::key_type& key) {
        if (!walks_) return map_.lower_bound(key);
        while (at_ != map_.end() && at_->first < key) ++at_;
        return at_;
    }
    // Where to walk on from after the map changed at the entry last found.
    void resumeAt(Iterator at) { at_ = at; }

private:
    // A search costs about log2(size) steps down the tree, a walk one step per
    // entry: the walk wins once about one entry in eight is asked for.
    static constexpr std::size_t kWalkRatio = 8;

    Map& map_;
    bool walks_;
    Iterator at_;
};

}  // namespace tesselwick
