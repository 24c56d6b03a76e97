#pragma once

#include <QColor>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Foundation/Rect.h"
#include "Layers/LayerComposite.h"

namespace tesselwick {

class Layer;

// A still subtree laid out flat: everything below a layer with many sublayers
// as one array of paint items in the layer's sublayer plane, grouped by
// sublayer with its extent for one bounds test each. Painting it reads this
// array instead of visiting tens of thousands of layers. Only subtrees of
// plainly placed layers flatten: nothing animates, transforms are the
// identity, only leaves draw themselves, and a layer with sublayers paints at
// most a background without clipping them.
struct FlatSublayers {
    enum class Kind : std::uint8_t {
        fill,       // a background alone, square at the device scale
        composite,  // a leaf of several parts, drawn from its composite when it fits
        leaf,       // any other leaf, self-drawn ones too: painted as a layer
    };
    struct Item {
        const Layer* layer;
        double dx, dy;   // the layer's points to the sublayer plane
        double opacity;  // multiplied down from the flattened layer's sublayers
        Rect rect;       // fill: bounds; composite: the own-paint extent
        Point origin;    // the bounds' origin
        std::uint64_t key = 0;
        QColor color;
        double cornerRadius = 0;  // fill: rounded corners paint as a layer once they show
        Kind kind;
        mutable LayerComposite::Recent composite;  // composite: the one drawn last
    };
    struct Group {
        Rect extent;  // in the sublayer plane
        std::uint32_t begin, end;
        std::uint32_t layers;  // counted as painted
        // Opaque fills and composites only, more than one: drawable as one image of them all.
        bool composable = false;
        mutable LayerComposite::Recent composite;  // that image, drawn last
    };
    std::vector<Item> items;
    std::vector<Group> groups;  // one per sublayer, in paint order

    // Flattens the sublayers of `layer`; null when some layer below is not plain.
    static std::unique_ptr<FlatSublayers> of(const Layer& layer);

    // Something changed in the subtree of one of the sublayers.
    void noteChanged(const Layer* sublayer);
    bool hasChanges() const { return !changed_.empty(); }
    // Lays the changed sublayers out again in place; false when that cannot be
    // done (their items changed in number, or one is no longer plain).
    bool refresh();

    // The groups whose extents may meet `area` (sublayer plane), in paint order,
    // from a grid of their extents: a view of a small part of a large layout
    // tests only the groups near it. False when `area` covers much of the layout
    // (every group is then as cheap to test).
    bool groupsNear(const Rect& area, std::vector<std::uint32_t>& out) const;

private:
    struct Slots;
    // Writes a sublayer's items and fills in its group.
    static bool layOut(const Layer& sublayer, Slots& slots, Group& group);
    static bool add(const Layer& layer, double dx, double dy, double opacity, Slots& slots, std::uint32_t& layers);

    void buildGrid() const;

    // Cells of the grid over the groups' extents, each listing the groups reaching into it.
    struct Grid {
        bool built = false;
        Rect area;
        int columns = 0, rows = 0;
        double cellWidth = 0, cellHeight = 0;
        std::vector<std::uint32_t> cellStart;  // columns × rows + 1 offsets into groups
        std::vector<std::uint32_t> groups;

        // The cells `r` reaches, clamped to the grid: columns x0…x1, rows y0…y1.
        void cells(const Rect& r, int& x0, int& x1, int& y0, int& y1) const;
    };
    mutable Grid grid_;
    static constexpr std::size_t kMaxChanged = 64;  // past it, laying out all again is as cheap
    std::unordered_map<const Layer*, std::uint32_t> groupOf_;
    std::vector<const Layer*> changed_;
    bool changedMany_ = false;
};

}  // namespace tesselwick
