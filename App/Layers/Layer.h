#pragma once

#include <QImage>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Layers/LayerAnimation.h"
#include "Layers/LayerState.h"

class QPainter;

namespace tesselwick {

class CompletionGroup;
class PaintTarget;
struct FlatSublayers;
class AnimationToken;

// An action table: key → animation template, or null (nullptr) for "never animate".
using LayerActions = std::map<std::string, LayerAnimationRef, std::less<>>;
using LayerActionsRef = std::shared_ptr<const LayerActions>;

// Animated values of keys a subclass owns, over its model values.
using LayerExtras = std::vector<std::pair<std::string, LayerValue>>;

template <typename T>
T extraValue(const LayerExtras& extras, std::string_view key, const T& model) {
    for (const auto& [k, v] : extras)
        if (k == key)
            if (const T* value = std::get_if<T>(&v)) return *value;
    return model;
}

// What a layer shows at one moment: its state with animations applied, plus extras.
struct LayerPresentation {
    LayerState state;
    LayerExtras extras;
};

// A node of the layer tree. Geometry is flipped: y grows downward. Layers are
// owned through shared pointers; a superlayer owns its sublayers.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    using Ref = std::shared_ptr<Layer>;

    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    static Ref make() { return std::make_shared<Layer>(); }

    // Geometry.
    const Rect& bounds() const { return state_.bounds; }
    void setBounds(const Rect& r);
    const Point& position() const { return state_.position; }
    void setPosition(Point p);
    const Point& anchorPoint() const { return state_.anchorPoint; }
    void setAnchorPoint(Point p);
    Rect frame() const { return state_.frame(); }
    void setFrame(const Rect& r);
    double zPosition() const { return state_.zPosition; }
    void setZPosition(double z);
    // Bounds, position, zPosition and opacity at once, as their setters one by
    // one would (each key's action runs), the layers above told once: for
    // layers placed anew every frame.
    struct Placing {
        Rect bounds;
        Point position;
        double zPosition = 0;
        double opacity = 1;
    };
    void setPlacing(const Placing& p);
    const Transform3D& transform() const { return state_.transform; }
    void setTransform(const Transform3D& t);
    const Transform3D& sublayerTransform() const { return state_.sublayerTransform; }
    void setSublayerTransform(const Transform3D& t);

    // Looks.
    double opacity() const { return state_.opacity; }
    void setOpacity(double o);
    bool isHidden() const { return state_.isHidden; }
    void setHidden(bool hidden);
    bool masksToBounds() const { return state_.masksToBounds; }
    void setMasksToBounds(bool masks);
    const QImage& contents() const { return state_.contents; }
    void setContents(const QImage& image);
    ContentsGravity contentsGravity() const { return state_.contentsGravity; }
    void setContentsGravity(ContentsGravity g);
    double contentsScale() const { return state_.contentsScale; }
    void setContentsScale(double scale);
    ContentsFilter minificationFilter() const { return state_.minificationFilter; }
    void setMinificationFilter(ContentsFilter f);
    const LayerColor& backgroundColor() const { return state_.backgroundColor; }
    void setBackgroundColor(const LayerColor& c);
    double borderWidth() const { return state_.borderWidth; }
    void setBorderWidth(double w);
    const LayerColor& borderColor() const { return state_.borderColor; }
    void setBorderColor(const LayerColor& c);
    double cornerRadius() const { return state_.cornerRadius; }
    void setCornerRadius(double r);
    unsigned maskedCorners() const { return state_.maskedCorners; }
    void setMaskedCorners(unsigned corners);
    CornerCurve cornerCurve() const { return state_.cornerCurve; }
    void setCornerCurve(CornerCurve c);
    double shadowOpacity() const { return state_.shadowOpacity; }
    void setShadowOpacity(double o);
    double shadowRadius() const { return state_.shadowRadius; }
    void setShadowRadius(double r);
    Size shadowOffset() const { return state_.shadowOffset; }
    void setShadowOffset(Size s);
    const LayerColor& shadowColor() const { return state_.shadowColor; }
    void setShadowColor(const LayerColor& c);
    const std::optional<LayerPath>& shadowPath() const { return state_.shadowPath; }
    void setShadowPath(std::optional<LayerPath> path);
    bool isDoubleSided() const { return state_.isDoubleSided; }
    void setDoubleSided(bool doubleSided);
    const LayerState& modelState() const { return state_; }
    // Kept with every change so that painting need not inspect the transforms.
    bool isModelDrawable() const { return modelDrawable_; }
    bool hasIdentityTransform() const { return identityTransform_; }
    bool hasIdentitySublayerTransform() const { return identitySublayerTransform_; }
    // What painting asks of the model state about the layer's own parts, kept until it changes.
    struct OwnPaint {
        Rect extent;            // LayerState::ownPaintExtent, standardized
        std::uint64_t key = 0;  // LayerState::ownPaintKey
        int parts = 0;          // LayerState::ownPaintParts
    };
    const OwnPaint& ownPaint() const;

    // Key-value access by key path, for actions, animations and callers that name keys.
    std::optional<LayerValue> value(std::string_view keyPath) const;
    void setValue(std::string_view keyPath, const LayerValue& value);

    // The tree.
    Layer* superlayer() const { return superlayer_; }
    const std::vector<Ref>& sublayers() const { return sublayers_; }
    void addSublayer(const Ref& layer);
    void insertSublayer(const Ref& layer, size_t index);
    void removeFromSuperlayer();
    // Sublayers in paint order: ascending zPosition, ties in sublayer order.
    const std::vector<Layer*>& paintOrder() const;
    // The sublayers laid out flat for painting, kept until something below
    // changes; null when they are not plain enough.
    const FlatSublayers* flatSublayers() const;
    // The paint order when it is known already; null while it must be worked out.
    const std::vector<Layer*>* cachedPaintOrder() const { return paintOrderValid_ ? &paintOrder_ : nullptr; }

    // Self-drawn layers: draw() paints into a backing image of bounds × contentsScale.
    bool needsDisplayOnBoundsChange() const { return needsDisplayOnBoundsChange_; }
    void setNeedsDisplayOnBoundsChange(bool value) { needsDisplayOnBoundsChange_ = value; }
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    void displayIfNeeded();
    const QImage& backingImage() const { return backing_; }
    virtual bool drawsItself() const { return false; }
    virtual void draw(PaintTarget&) {}
    // The same onto a painter of an image of one's own, drawn at once.
    void draw(QPainter& painter);
    // A self-drawn layer that changes with nearly every frame draws straight into
    // the frame, clipped to its bounds, rather than into a backing image.
    virtual bool drawsIntoFrame() const { return false; }
    // A leaf whose own parts paint as one cached image per device size in whole
    // pixels, faded as a whole: for many small moving translucent layers.
    bool shouldRasterize() const { return shouldRasterize_; }
    void setShouldRasterize(bool value) { shouldRasterize_ = value; }
    // What rasterizing drew last, kept with the layer (its type is the compositing's own).
    std::shared_ptr<void>& rasterMemo() const { return rasterMemo_; }

    // Layer time: t = (parent time − beginTime) × speed + timeOffset; the root's parent time is media time.
    double beginTime() const { return beginTime_; }
    void setBeginTime(double t);
    double speed() const { return speed_; }
    void setSpeed(double s);
    double timeOffset() const { return timeOffset_; }
    void setTimeOffset(double t);
    double localTime(double mediaTime) const;
    // A time of `from` (media time when null) in this layer's time.
    double convertTime(double t, const Layer* from) const;

    // Actions.
    const LayerActionsRef& actions() const { return actions_; }
    void setActions(LayerActionsRef actions) { actions_ = std::move(actions); }
    // The action for a key: an animation to add, or null for none. Override → table → default.
    virtual LayerAnimationRef action(std::string_view key) const;

    // Animations, keyed; the layer keeps a copy of what is added.
    void addAnimation(const LayerAnimation& animation, const std::string& key);
    void removeAnimation(std::string_view key);
    void removeAllAnimations();
    const LayerAnimation* animation(std::string_view key) const;
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !animations_.empty(); }
    // Reports animations that have ended and removes those removed on completion.
    void finishEndedAnimations();

    // What shows at a media time, and a key's shown value at the clock's now.
    LayerPresentation presentation(double mediaTime) const;
    std::optional<LayerValue> presentationValue(std::string_view keyPath) const;

    // Bounds in own points that the layer and the sublayers it does not clip can
    // paint into; none while something in the subtree animates.
    std::optional<Rect> paintExtent() const;

    // A view's hook: called on the root with the layer that changed, whenever
    // anything below it changes.
    void setChangeHandler(std::function<void(const Layer&)> handler) { changeHandler_ = std::move(handler); }
    void setChangeHandler(std::function<void()> handler) {
        setChangeHandler(handler ? [handler](const Layer&) { handler(); } : std::function<void(const Layer&)>());
    }
    // Bounds in own points that every change of the layers below stays within,
    // before and after it, so that a view repaints only there; none when such
    // changes may reach anywhere.
    virtual std::optional<Rect> changeReach() const { return std::nullopt; }

    // Subclasses paint their own content after contents and before sublayers,
    // the target's painter carrying the layer's transform.
    virtual void paintContent(PaintTarget&, const LayerState&, const LayerExtras&) const {}
    virtual bool hasContent() const { return false; }
    // Where paintContent draws with the layer's model values, in its points
    // (antialiased edges aside); none when it cannot tell.
    virtual std::optional<Rect> contentReach() const { return std::nullopt; }

protected:
    // Keys a subclass owns: model values and setters (false for keys it does not know).
    virtual std::optional<LayerValue> ownValue(std::string_view) const { return std::nullopt; }
    virtual bool setOwnValue(std::string_view, const LayerValue&) { return false; }

    // Changes a subclass property: runs the action for `key` when actions are enabled.
    template <typename T>
    void update(std::string_view key, T& field, const T& value) {
        if (field == value) return;
        changeKey(key, [&] { field = value; });
    }
    void changeKey(std::string_view key, const std::function<void()>& apply);
    // Something drawn changed: caches and the view hear of it.
    void noteChanged(bool geometry = false);

private:
    struct RunningAnimation {
        std::string key;
        LayerAnimationRef animation;
        std::shared_ptr<AnimationToken> token;
    };

    template <typename T>
    void updateState(std::string_view key, T LayerState::*field, const T& value, bool geometry);
    template <typename T>
    void updatePlacing(std::string_view key, T LayerState::*field, const T& value, bool finite);
    // Tells the flat layouts above and the root's change handler.
    void noteAbove();
    void runAction(std::string_view key, const LayerValue& before);
    void invalidateExtent();
    // The sublayers or their order changed: so does any flat layout of them.
    void invalidatePaintOrder() const;
    void scheduleCompletionCheck(const LayerAnimation& animation);
    double mediaTimeOfLocal(double localTime, bool& reachable) const;

    // What painting reads of every layer comes first, to share cache lines.
    mutable std::optional<Rect> extent_;
    mutable bool extentValid_ = false;
    mutable bool paintOrderValid_ = false;
    mutable bool ownPaintValid_ = false;
    mutable bool looksKeyValid_ = false;  // kept while only placing changes
    mutable bool flatKnown_ = false;
    mutable OwnPaint ownPaint_;
    mutable std::uint64_t looksKey_ = 0;  // LayerState::looksKey
    bool modelDrawable_ = true;
    bool identityTransform_ = true;
    bool identitySublayerTransform_ = true;
    std::vector<RunningAnimation> animations_;
    mutable std::vector<Layer*> paintOrder_;
    mutable std::unique_ptr<FlatSublayers> flat_;
    mutable std::shared_ptr<void> rasterMemo_;
    LayerState state_;
    Layer* superlayer_ = nullptr;
    std::vector<Ref> sublayers_;
    LayerActionsRef actions_;
    double beginTime_ = 0;
    double speed_ = 1;
    double timeOffset_ = 0;
    bool needsDisplayOnBoundsChange_ = false;
    bool shouldRasterize_ = false;
    bool needsDisplay_ = true;
    QImage backing_;
    std::function<void(const Layer&)> changeHandler_;
    double pendingCheck_ = std::numeric_limits<double>::infinity();  // media time of the scheduled end check
};

}  // namespace tesselwick
