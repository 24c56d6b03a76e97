/*
 * Runs a layer's animations and its clock. A property change goes through changeKey, which reads
 * the value before, applies the change and lets runAction add an animation for it. addAnimation
 * stores a copy with a token that reports to the open completion groups, and schedules a check for
 * its end; that check calls finishEndedAnimations, which finishes what has ended and schedules the
 * next. presentation lays the running animations over a copy of the model state, which itself
 * stays untouched. Animation times are in the layer's local time, reached from media time through
 * the clocks of its superlayers.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "Layers/BasicAnimation.h"
#include "Layers/Layer.h"
#include "Layers/LayerClock.h"
#include "Layers/LayerTransaction.h"

namespace tesselwick {

// Tells the transactions an animation joined that it has finished, once: when it
// ends, or when it leaves its layer, whichever comes first.
class AnimationToken {
public:
    explicit AnimationToken(std::vector<std::shared_ptr<CompletionGroup>> groups) : groups_(std::move(groups)) {
        for (auto& group : groups_) group->animationAdded();
    }
    ~AnimationToken() { finish(); }
    void finish() {
        // The list is emptied before the groups are told, so a second call, the destructor's
        // included, reports nothing again.
        auto groups = std::move(groups_);
        groups_.clear();
        // Innermost first, as the transactions committed.
        for (auto it = groups.rbegin(); it != groups.rend(); ++it) (*it)->animationFinished();
    }

private:
    std::vector<std::shared_ptr<CompletionGroup>> groups_;
};

namespace {

// A scheduled check landing a hair early must still count as the end.
constexpr double kTimeTolerance = 1e-9;
// A check that finds its end still ahead waits at least this long before the next.
constexpr double kMinimumCheckDelay = 0.001;

}  // namespace

void Layer::changeKey(std::string_view key, const std::function<void()>& apply) {
    LayerTransaction::ImplicitScope scope;
    if (LayerTransaction::disableActions()) {
        apply();
        return;
    }
    // Compared by keyPath, since an animation may be stored under another key than the property it
    // drives. If one is running, the new one starts from what is shown: an opacity caught at 0.4
    // on its way to 1 goes on from 0.4.
    bool animated = std::any_of(animations_.begin(), animations_.end(),
                                [&](const auto& running) { return running.animation->keyPath == key; });
    std::optional<LayerValue> before = animated ? presentationValue(key) : value(key);
    apply();
    runAction(key, before.value_or(LayerValue{}));
}

// An entry in actions_ ends the search even when it is null, and runAction then adds nothing; this
// is how a layer turns off the default animation for a key.
LayerAnimationRef Layer::action(std::string_view key) const {
    if (actions_) {
        auto it = actions_->find(key);
        if (it != actions_->end()) return it->second;
    }
    if (!isAnimatableKey(key) || !(LayerTransaction::animationDuration() > 0)) return nullptr;
    auto animation = BasicAnimation::make(std::string(key));
    animation->duration = LayerTransaction::animationDuration();
    animation->timingFunction = LayerTransaction::animationTimingFunction();
    if (!animation->timingFunction) animation->timingFunction = TimingFunction::named(TimingFunction::Name::defaultCurve);
    return animation;
}

void Layer::runAction(std::string_view key, const LayerValue& before) {
    LayerAnimationRef found = action(key);
    if (!found) return;
    // The action may serve other changes too, so the key path and start value are filled in on a
    // copy.
    LayerAnimationRef animation = found->clone();
    if (animation->keyPath.empty()) animation->keyPath = std::string(key);
    if (auto* basic = dynamic_cast<BasicAnimation*>(animation.get()); basic && !basic->fromValue && !basic->toValue)
        basic->fromValue = before;
    // Stored under the property's key, so the next change of that property replaces this animation
    // instead of piling up beside it.
    addAnimation(*animation, std::string(key));
}

void Layer::addAnimation(const LayerAnimation& animation, const std::string& key) {
    LayerTransaction::ImplicitScope scope;
    LayerAnimationRef copy = animation.clone();
    if (copy->keyPath.empty()) copy->keyPath = key;
    // A begin time of 0 stands for now, in this layer's local time; any other value is kept as
    // given.
    if (copy->beginTime == 0) copy->beginTime = localTime(LayerClock::shared().now());
    // The new animation joins its groups before a replaced one leaves them, so a group holding
    // both does not see the old one finish first.
    auto token = std::make_shared<AnimationToken>(LayerTransaction::openGroups());
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const auto& a) { return a.key == key; });
    if (it != animations_.end()) {
        // Held until the new entry is in the list, because destroying it may run completions. The
        // new entry goes to the end, where it builds on what the earlier ones show.
        auto replaced = std::move(*it);
        animations_.erase(it);
        animations_.push_back({key, copy, token});
    } else {
        animations_.push_back({key, copy, token});
    }
    scheduleCompletionCheck(*copy);
    noteChanged(true);
}

void Layer::removeAnimation(std::string_view key) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const auto& a) { return a.key == key; });
    if (it == animations_.end()) return;
    // Destroyed on return, so its token reports only after the list is settled and the change
    // noted.
    auto removed = std::move(*it);
    animations_.erase(it);
    noteChanged(true);
}

void Layer::removeAllAnimations() {
    if (animations_.empty()) return;
    auto removed = std::move(animations_);
    animations_.clear();
    noteChanged(true);
}

// The pointer is to the layer's own copy and holds only while that animation stays on the layer.
const LayerAnimation* Layer::animation(std::string_view key) const {
    for (const auto& a : animations_)
        if (a.key == key) return a.animation.get();
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& a : animations_) keys.push_back(a.key);
    return keys;
}

void Layer::finishEndedAnimations() {
    Ref keep = shared_from_this();  // a completion may release the last owner
    double local = localTime(LayerClock::shared().now()) + kTimeTolerance;
    std::vector<RunningAnimation> removed;
    for (auto it = animations_.begin(); it != animations_.end();) {
        if (!it->animation->hasEnded(local)) {
            ++it;
            continue;
        }
        it->token->finish();
        // An animation that stays on the layer keeps its emptied token, so later checks do not
        // report its end again.
        if (it->animation->isRemovedOnCompletion) {
            removed.push_back(std::move(*it));
            it = animations_.erase(it);
        } else {
            ++it;
        }
    }
    if (!removed.empty()) noteChanged(true);
    // The next end still to come, in case a timer fired early or the clock changed.
    for (const auto& running : animations_)
        if (!running.animation->hasEnded(local)) scheduleCompletionCheck(*running.animation);
}

void Layer::scheduleCompletionCheck(const LayerAnimation& animation) {
    if (!(animation.speed > 0)) return;
    // Speed shortens the run in local time: begun at 10 with an active duration of 4 at speed 2,
    // it ends at 12.
    double endLocal = animation.beginTime + animation.activeDuration() / animation.speed;
    bool reachable = true;
    double endMedia = mediaTimeOfLocal(endLocal, reachable);
    if (!reachable || !std::isfinite(endMedia)) return;  // a stopped or reversed clock: the end never comes by itself
    // One check per layer is enough: it waits for the earliest end.
    if (endMedia >= pendingCheck_) return;
    pendingCheck_ = endMedia;
    double delay = std::max(kMinimumCheckDelay, endMedia - LayerClock::shared().now());
    // A scheduled check must not keep a discarded layer alive.
    std::weak_ptr<Layer> weak = weak_from_this();
    LayerClock::shared().schedule(delay, [weak, endMedia] {
        auto layer = weak.lock();
        if (!layer) return;
        // Cleared before the call below, as otherwise the next end, being later, would be turned
        // away as already covered. A check overtaken by an earlier one finds another time here and
        // leaves it alone.
        if (layer->pendingCheck_ == endMedia) layer->pendingCheck_ = std::numeric_limits<double>::infinity();
        layer->finishEndedAnimations();
    });
}

// The inverse of localTime. With a root that begins at 2 and a child at speed 2, a = 2 and b = -4,
// so local time 6 is media time 5. When `reachable` comes back false, the 0 returned means
// nothing.
double Layer::mediaTimeOfLocal(double localTime, bool& reachable) const {
    // Local time is a × media + b along the chain of clocks.
    double a = 1, b = 0;
    std::vector<const Layer*> chain;
    for (const Layer* layer = this; layer; layer = layer->superlayer_) chain.push_back(layer);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Layer* layer = *it;
        a *= layer->speed_;
        b = (b - layer->beginTime_) * layer->speed_ + layer->timeOffset_;
    }
    reachable = a > 0 && std::isfinite(a) && std::isfinite(b);
    return reachable ? (localTime - b) / a : 0;
}

void Layer::setBeginTime(double t) {
    beginTime_ = t;
    noteChanged();
}

void Layer::setSpeed(double s) {
    speed_ = s;
    noteChanged();
}

void Layer::setTimeOffset(double t) {
    timeOffset_ = t;
    noteChanged();
}

// Each layer's local time is the parent time of its sublayers; at the root, media time takes that
// place.
double Layer::localTime(double mediaTime) const {
    double parent = superlayer_ ? superlayer_->localTime(mediaTime) : mediaTime;
    return (parent - beginTime_) * speed_ + timeOffset_;
}

// A null `from` means that t is media time already.
double Layer::convertTime(double t, const Layer* from) const {
    double media = t;
    if (from) {
        bool reachable = true;
        media = from->mediaTimeOfLocal(t, reachable);
        if (!reachable) return localTime(LayerClock::shared().now());  // a frozen clock maps every time to one
    }
    return localTime(media);
}

LayerPresentation Layer::presentation(double mediaTime) const {
    LayerPresentation p{state_, {}};
    if (animations_.empty()) return p;
    double local = localTime(mediaTime);
    for (const auto& running : animations_) {
        const std::string& key = running.animation->keyPath;
        std::optional<LayerValue> model = state_.value(key);
        // Keys that only the subclass knows have no place in LayerState, so their shown values
        // travel in the extras.
        bool own = !model;
        if (own) model = ownValue(key);
        if (!model) continue;
        // Later animations of the same key build on what earlier ones show.
        if (!own) model = p.state.value(key);
        else
            for (const auto& [k, v] : p.extras)
                if (k == key) model = v;
        auto shown = running.animation->valueAt(local, *model);
        if (!shown) continue;
        if (!own) {
            p.state.setValue(key, *shown);
            continue;
        }
        auto it = std::find_if(p.extras.begin(), p.extras.end(), [&](const auto& e) { return e.first == key; });
        if (it != p.extras.end()) it->second = *shown;
        else p.extras.emplace_back(key, *shown);
    }
    return p;
}

std::optional<LayerValue> Layer::presentationValue(std::string_view keyPath) const {
    LayerPresentation p = presentation(LayerClock::shared().now());
    if (auto v = p.state.value(keyPath)) return v;
    // The extras hold only keys an animation has touched; the model value below answers for the
    // rest.
    for (const auto& [k, v] : p.extras)
        if (k == keyPath) return v;
    return ownValue(keyPath);
}

}  // namespace tesselwick
