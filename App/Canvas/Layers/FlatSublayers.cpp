/*
 * Flattens the subtrees below one layer into a single list of items in paint order, with offsets
 * and opacities already added up, so that painting needs no walk through them. of() makes one
 * group per direct sublayer and returns null as soon as something is not plain. After that,
 * noteChanged() records sublayers that changed, and refresh() lays out just those again in place,
 * returning false when the layout could not be patched.
 */
#include "Canvas/Layers/FlatSublayers.h"

#include <algorithm>

#include "Canvas/Layers/Layer.h"
#include "Canvas/Layers/LayerPainting.h"

namespace tesselwick {

namespace {

bool backgroundOnly(const LayerState& s, int parts) { return parts == 1 && !s.backgroundColor.isClear(); }

// Appends the layer and its subtree; false when something in it is not plain.
bool add(const Layer& layer, double dx, double dy, double opacity, FlatSublayers& flat, std::uint32_t& layers) {
    const LayerState& s = layer.modelState();
    if (layer.hasAnimations() || !layer.isModelDrawable() || !layer.hasIdentityTransform()) return false;
    // The negated test also takes in a NaN opacity. Returning before ++layers leaves a wholly
    // hidden sublayer with a count of 0.
    if (s.isHidden || !(opacity * s.opacity > 0)) return true;  // nothing of it paints
    opacity *= s.opacity;
    Point offset = s.planeOffset();
    dx += offset.x;
    dy += offset.y;
    ++layers;
    const Layer::OwnPaint& own = layer.ownPaint();
    const auto& order = layer.paintOrder();
    using Kind = FlatSublayers::Kind;
    bool selfDrawn = layer.drawsItself() || layer.hasContent();
    if (!order.empty()) {
        // An item is a shift and an opacity, painted before the items of its sublayers. A clip, a
        // sublayer transform or a border over the sublayers has no place in such a list, so at
        // most a lone background passes.
        if (!layer.hasIdentitySublayerTransform() || s.masksToBounds || selfDrawn) return false;
        if (own.parts > 0 && !backgroundOnly(s, own.parts)) return false;
    }
    if (selfDrawn || own.parts > 0) {
        FlatSublayers::Item item{&layer, dx, dy, opacity, own.extent, s.bounds.origin, own.key, {}, 0, Kind::leaf, {}};
        if (!selfDrawn && backgroundOnly(s, own.parts)) {
            item.kind = Kind::fill;
            item.rect = s.bounds.standardized();
            item.color = s.backgroundColor.toQColor();
            item.cornerRadius = LayerPainting::isRounded(s) ? s.cornerRadius : 0;
        } else if (!selfDrawn && own.parts > 1) {
            item.kind = Kind::composite;
        }
        flat.items.push_back(item);
    }
    for (const Layer* sublayer : order)
        if (!add(*sublayer, dx, dy, opacity, flat, layers)) return false;
    return true;
}

}  // namespace

std::unique_ptr<FlatSublayers> FlatSublayers::of(const Layer& layer) {
    auto flat = std::make_unique<FlatSublayers>();
    for (const Layer* sublayer : layer.paintOrder()) {
        Group group{{}, static_cast<std::uint32_t>(flat->items.size()), 0, 0, false, {}};
        if (!layOut(*sublayer, *flat, group)) return nullptr;
        flat->groupOf_.emplace(sublayer, static_cast<std::uint32_t>(flat->groups.size()));
        flat->groups.push_back(group);
    }
    return flat;
}

bool FlatSublayers::layOut(const Layer& sublayer, FlatSublayers& flat, Group& group) {
    auto extent = sublayer.paintExtent();
    if (!extent) return false;
    if (!add(sublayer, 0, 0, 1, flat, group.layers)) return false;
    group.end = static_cast<std::uint32_t>(flat.items.size());
    // The group being laid out is the last in the list, so its items run up to items.end().
    group.composable = group.end - group.begin > 1 &&
                       std::all_of(flat.items.begin() + group.begin, flat.items.end(), [](const Item& item) {
                           return item.kind != Kind::leaf && item.opacity == 1;
                       });
    Point offset = sublayer.modelState().planeOffset();
    group.extent = extent->standardized().offsetBy(offset.x, offset.y);
    return true;
}

void FlatSublayers::noteChanged(const Layer* sublayer) {
    if (!changed_.empty() && changed_.back() == sublayer) return;
    if (changed_.size() < kMaxChanged)
        changed_.push_back(sublayer);
    else
        changedMany_ = true;
}

bool FlatSublayers::refresh() {
    std::vector<const Layer*> changed = std::move(changed_);
    // A moved-from vector is valid but its content is unspecified, so it is emptied explicitly.
    changed_.clear();
    if (changedMany_) return false;
    FlatSublayers scratch;
    for (const Layer* sublayer : changed) {
        auto found = groupOf_.find(sublayer);
        if (found == groupOf_.end()) return false;
        Group& group = groups[found->second];
        scratch.items.clear();
        Group fresh{{}, 0, 0, 0, false, {}};
        // The scratch group starts at 0, so fresh.end is its item count. It must match: a group at
        // 10 to 13 takes exactly 3 new items, as another number would shift the indices of the
        // groups behind it.
        if (!layOut(*sublayer, scratch, fresh) || fresh.end != group.end - group.begin) return false;
        std::copy(scratch.items.begin(), scratch.items.end(), items.begin() + group.begin);
        group.extent = fresh.extent;
        group.layers = fresh.layers;
        group.composable = fresh.composable;
    }
    return true;
}

}  // namespace tesselwick
