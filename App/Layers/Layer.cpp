/*
 * Keeps a layer's model state, its place in the tree and the values derived from both. Setters
 * such as setOpacity go through updateState or updatePlacing, which ignore an equal value, run the
 * key's action unless actions are off, and then drop what the change has made stale. Staleness
 * travels upwards: superlayers lose their cached extents, flat layouts learn which sublayer
 * changed, and the root's change handler is called. Sublayers are held by shared references and
 * point back with a plain pointer, so each change of the tree has to update both sides. Paint
 * order is sorted on demand and kept until a z position or the list of sublayers changes.
 */
#include "Layers/Layer.h"

#include <algorithm>
#include <cmath>

#include "Layers/FlatSublayers.h"
#include "Layers/LayerTransaction.h"

namespace tesselwick {

Layer::Layer() = default;

Layer::~Layer() {
    // Sublayers may live on through other references, and their back pointers would dangle.
    for (auto& sublayer : sublayers_) sublayer->superlayer_ = nullptr;
}

// `geometry` must be true for a field that bears on the extent, the drawable state or the identity
// flags: noteChanged leaves those caches as they are when it is false.
template <typename T>
void Layer::updateState(std::string_view key, T LayerState::*field, const T& value, bool geometry) {
    if (state_.*field == value) return;
    // With actions off nothing looks up an action or the value before: spinning
    // thousands of tiles a frame sets their fields directly.
    if (LayerTransaction::disableActions())
        state_.*field = value;
    else
        changeKey(key, [&] { state_.*field = value; });
    noteChanged(geometry);
}

// A placing field that no transform reads: it changes whether the layer is
// drawable only through its own finiteness, so the transforms are not checked again.
template <typename T>
void Layer::updatePlacing(std::string_view key, T LayerState::*field, const T& value, bool finite) {
    if (state_.*field == value) return;
    if (LayerTransaction::disableActions())
        state_.*field = value;
    else
        changeKey(key, [&] { state_.*field = value; });
    // looksKeyValid_ stays set, unlike in noteChanged, so ownPaint() works out only the extent and
    // key again and keeps the parts.
    ownPaintValid_ = false;
    invalidateExtent();
    // A drawable layer given a finite value stays drawable. If it was not drawable, the old value
    // may have been the cause, so the whole state is checked once more.
    modelDrawable_ = finite && (modelDrawable_ || state_.isDrawable());
    noteAbove();
}

void Layer::setBounds(const Rect& r) {
    // Compared before the new bounds are stored. A change of origin alone does not ask for a
    // redraw.
    bool resized = r.size != state_.bounds.size;
    updatePlacing("bounds", &LayerState::bounds, r, r.isFinite());
    if (resized && needsDisplayOnBoundsChange_) setNeedsDisplay();
}

void Layer::setPosition(Point p) { updatePlacing("position", &LayerState::position, p, p.isFinite()); }
void Layer::setAnchorPoint(Point p) { updateState("anchorPoint", &LayerState::anchorPoint, p, true); }

// The bounds keep their origin and the position follows from the anchor point: with the anchor at
// (0.5, 0.5), a frame at (10, 20) of 100 × 40 gives the position (60, 40).
void Layer::setFrame(const Rect& r) {
    Rect standard = r.standardized();
    setBounds({state_.bounds.origin, standard.size});
    setPosition({standard.origin.x + state_.anchorPoint.x * standard.size.width,
                 standard.origin.y + state_.anchorPoint.y * standard.size.height});
}

void Layer::setZPosition(double z) {
    if (z == state_.zPosition) return;
    updateState("zPosition", &LayerState::zPosition, z, false);
    // The order is cached by the superlayer, as z positions only rank a layer among its siblings.
    if (superlayer_) superlayer_->invalidatePaintOrder();
}

void Layer::setPlacing(const Placing& p) {
    if (!LayerTransaction::disableActions()) {  // each key may animate
        setBounds(p.bounds);
        setPosition(p.position);
        setZPosition(p.zPosition);
        setOpacity(p.opacity);
        return;
    }
    // The comparisons must come before the fields are overwritten below. They decide which caches
    // go: a new z position alone leaves the extents valid.
    bool resized = p.bounds.size != state_.bounds.size;
    bool moved = !(p.bounds == state_.bounds) || !(p.position == state_.position) || p.opacity != state_.opacity;
    bool reordered = p.zPosition != state_.zPosition;
    if (!moved && !reordered) return;
    state_.bounds = p.bounds;
    state_.position = p.position;
    state_.zPosition = p.zPosition;
    state_.opacity = p.opacity;
    ownPaintValid_ = false;
    if (moved) {
        invalidateExtent();
        bool finite = p.bounds.isFinite() && p.position.isFinite() && std::isfinite(p.opacity);
        modelDrawable_ = finite && (modelDrawable_ || state_.isDrawable());
    }
    noteAbove();
    if (resized && needsDisplayOnBoundsChange_) setNeedsDisplay();
    if (reordered && superlayer_) superlayer_->invalidatePaintOrder();
}

void Layer::setTransform(const Transform3D& t) { updateState("transform", &LayerState::transform, t, true); }
void Layer::setSublayerTransform(const Transform3D& t) {
    updateState("sublayerTransform", &LayerState::sublayerTransform, t, true);
}
void Layer::setOpacity(double o) { updatePlacing("opacity", &LayerState::opacity, o, std::isfinite(o)); }
void Layer::setHidden(bool hidden) { updateState("hidden", &LayerState::isHidden, hidden, false); }
void Layer::setMasksToBounds(bool masks) { updateState("masksToBounds", &LayerState::masksToBounds, masks, true); }

void Layer::setContents(const QImage& image) {
    // Images compare by identity: comparing pixels would cost more than the change.
    if (image.cacheKey() == state_.contents.cacheKey() && image.isNull() == state_.contents.isNull()) return;
    changeKey("contents", [&] { state_.contents = image; });
    noteChanged();
}

void Layer::setContentsGravity(ContentsGravity g) {
    updateState("contentsGravity", &LayerState::contentsGravity, g, false);
}
void Layer::setContentsScale(double scale) {
    updateState("contentsScale", &LayerState::contentsScale, scale, true);
    // displayIfNeeded sizes the backing image by contentsScale, so a self-drawing layer has to
    // draw again at the new scale.
    if (drawsItself()) setNeedsDisplay();
}
void Layer::setMinificationFilter(ContentsFilter f) {
    updateState("minificationFilter", &LayerState::minificationFilter, f, false);
}
void Layer::setBackgroundColor(const LayerColor& c) {
    updateState("backgroundColor", &LayerState::backgroundColor, c, false);
}
void Layer::setBorderWidth(double w) { updateState("borderWidth", &LayerState::borderWidth, w, true); }
void Layer::setBorderColor(const LayerColor& c) { updateState("borderColor", &LayerState::borderColor, c, false); }
void Layer::setCornerRadius(double r) { updateState("cornerRadius", &LayerState::cornerRadius, r, false); }
void Layer::setMaskedCorners(unsigned corners) {
    updateState("maskedCorners", &LayerState::maskedCorners, corners, false);
}
void Layer::setCornerCurve(CornerCurve c) { updateState("cornerCurve", &LayerState::cornerCurve, c, false); }
// The shadow's opacity, radius, offset and path are passed as geometry and so drop the cached
// extent; its colour is not.
void Layer::setShadowOpacity(double o) { updateState("shadowOpacity", &LayerState::shadowOpacity, o, true); }
void Layer::setShadowRadius(double r) { updateState("shadowRadius", &LayerState::shadowRadius, r, true); }
void Layer::setShadowOffset(Size s) { updateState("shadowOffset", &LayerState::shadowOffset, s, true); }
void Layer::setShadowColor(const LayerColor& c) { updateState("shadowColor", &LayerState::shadowColor, c, false); }
void Layer::setShadowPath(std::optional<LayerPath> path) {
    updateState("shadowPath", &LayerState::shadowPath, path, true);
}
void Layer::setDoubleSided(bool doubleSided) {
    updateState("doubleSided", &LayerState::isDoubleSided, doubleSided, false);
}

std::optional<LayerValue> Layer::value(std::string_view keyPath) const {
    if (auto v = state_.value(keyPath)) return v;
    return ownValue(keyPath);
}

void Layer::setValue(std::string_view keyPath, const LayerValue& value) {
    // Tried on a copy, because only setValue can tell whether LayerState takes the key. The real
    // state is written inside changeKey, after the value before has been read.
    LayerState next = state_;
    if (next.setValue(keyPath, value)) {
        bool resized = next.bounds.size != state_.bounds.size;
        bool reordered = next.zPosition != state_.zPosition;
        changeKey(keyPath, [&] { state_ = std::move(next); });
        // Any field may be behind the key, so everything derived from the state is dropped.
        noteChanged(true);
        if (resized && needsDisplayOnBoundsChange_) setNeedsDisplay();
        if (reordered && superlayer_) superlayer_->invalidatePaintOrder();
        return;
    }
    // Keys LayerState does not take go to the subclass, such as "colors" of a GradientLayer.
    changeKey(keyPath, [&] { setOwnValue(keyPath, value); });
    noteChanged(true);
}

void Layer::addSublayer(const Ref& layer) { insertSublayer(layer, sublayers_.size()); }

void Layer::insertSublayer(const Ref& layer, size_t index) {
    if (!layer || layer.get() == this) return;
    for (Layer* up = superlayer_; up; up = up->superlayer_)
        if (up == layer.get()) return;  // would make a cycle
    // `layer` may refer to the very entry of sublayers_ that the removal erases, so a reference of
    // our own is held.
    Ref keep = layer;
    if (layer->superlayer_ == this) {
        auto it = std::find(sublayers_.begin(), sublayers_.end(), layer);
        // The index counts the list as it was before the removal. Moving A to 2 in A, B, C becomes
        // 1 once A is out, giving B, A, C.
        if (static_cast<size_t>(it - sublayers_.begin()) < index) --index;
    }
    // Taken out of its old superlayer first, so that a layer is listed under one superlayer at a
    // time.
    layer->removeFromSuperlayer();
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->superlayer_ = this;
    paintOrder_.clear();  // not to be re-sorted from: it misses the new sublayer
    invalidatePaintOrder();
    noteChanged(true);
}

void Layer::removeFromSuperlayer() {
    Layer* parent = superlayer_;
    if (!parent) return;
    // Erasing the parent's entry may drop the last other owner while this method is still running.
    Ref keep = shared_from_this();
    auto it = std::find(parent->sublayers_.begin(), parent->sublayers_.end(), keep);
    if (it != parent->sublayers_.end()) parent->sublayers_.erase(it);
    superlayer_ = nullptr;
    parent->paintOrder_.clear();  // not to be re-sorted from: it holds this layer
    parent->invalidatePaintOrder();
    // Noted on the parent, since this layer no longer leads up to that tree.
    parent->noteChanged(true);
}

namespace {

// Strictly less, so layers of equal z do not pass each other in a stable sort.
bool below(const Layer* a, const Layer* b) { return a->zPosition() < b->zPosition(); }

// Stable: ties keep their order. In place, with no buffer to allocate.
void insertionSort(std::vector<Layer*>& order) {
    // With z positions 1, 3, 2 the last is lifted out, 3 moves up one place and 2 drops into the
    // gap. An order that is already sorted costs one comparison per layer.
    for (size_t i = 1; i < order.size(); ++i) {
        Layer* layer = order[i];
        size_t j = i;
        for (; j > 0 && below(layer, order[j - 1]); --j) order[j] = order[j - 1];
        order[j] = layer;
    }
}

}  // namespace

const std::vector<Layer*>& Layer::paintOrder() const {
    if (paintOrderValid_) return paintOrder_;
    // Spinning groups re-sort a few dozen tiles a frame, sorted in place.
    constexpr size_t kSortInPlace = 64;
    // Only zPositions changed since the last sort (a change of the sublayers
    // empties it): that order is nearly sorted still. Once sorted with every z
    // different it is the only order there is; ties must fall back to the
    // sublayers' order, so they are sorted from it.
    if (!paintOrder_.empty() && paintOrder_.size() == sublayers_.size() && paintOrder_.size() <= kSortInPlace) {
        insertionSort(paintOrder_);
        // After sorting, a neighbour that is not strictly above the one before means a tie, as
        // with 0, 1, 1. The kept order may have those two the wrong way round, so it is rebuilt
        // below.
        if (std::adjacent_find(paintOrder_.begin(), paintOrder_.end(),
                               [](const Layer* a, const Layer* b) { return !below(a, b); }) == paintOrder_.end()) {
            paintOrderValid_ = true;
            return paintOrder_;
        }
    }
    paintOrder_.clear();
    for (const auto& sublayer : sublayers_) paintOrder_.push_back(sublayer.get());
    if (paintOrder_.size() > kSortInPlace)
        std::stable_sort(paintOrder_.begin(), paintOrder_.end(), below);
    else
        insertionSort(paintOrder_);
    paintOrderValid_ = true;
    return paintOrder_;
}

void Layer::invalidatePaintOrder() const {
    paintOrderValid_ = false;
    // A flat layout lists its groups in paint order, so a new order needs a new layout; refreshing
    // the old one in place would not do.
    flatKnown_ = false;
    flat_.reset();
}

void Layer::noteChanged(bool geometry) {
    ownPaintValid_ = false;
    looksKeyValid_ = false;
    if (geometry) {
        invalidateExtent();
        // These three mirror state_ so that paintExtent need not read the transforms. Writing a
        // transform without coming through here would leave them stale.
        modelDrawable_ = state_.isDrawable();
        identityTransform_ = state_.transform.isIdentity();
        identitySublayerTransform_ = state_.sublayerTransform.isIdentity();
    }
    noteAbove();
}

void Layer::noteAbove() {
    // Flat layouts above hold this layer's looks: each hears which of its
    // sublayers changed below; one refused is tried again. A layer's own
    // layout does not depend on its own state.
    Layer* root = this;
    // `child` trails one step behind `layer`, so each flat layout is told of its own direct
    // sublayer, however deep the change lies.
    for (Layer *child = this, *layer = superlayer_; layer; child = layer, layer = layer->superlayer_) {
        if (layer->flat_)
            layer->flat_->noteChanged(child);
        else
            layer->flatKnown_ = false;
        root = layer;
    }
    // Only the root's handler runs, and it is given the layer that changed. A layer without a
    // superlayer is its own root.
    if (root->changeHandler_) root->changeHandler_(*this);
}

void Layer::invalidateExtent() {
    extentValid_ = false;
    // Stops at the first superlayer already marked stale. When many tiles of one group move, the
    // first climbs the chain and the others stop at the group.
    for (Layer* layer = superlayer_; layer && layer->extentValid_; layer = layer->superlayer_)
        layer->extentValid_ = false;
}

}  // namespace tesselwick
