#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Canvas/Balls/BallScene.h"
#include "Canvas/GroupAnimation.h"
#include "Foundation/UUID.h"
#include "Layers/BasicAnimation.h"
#include "Layers/KeyframeAnimation.h"
#include "Layers/Layer.h"
#include "Model/BallTransitionHandle.h"
#include "Runtime/MainLoop.h"

namespace tesselwick {

// One throw-away animation of one group between its ball and its open frame.
// Everything is recorded up front on sublayers of `clock`; afterwards only the
// clock's timing moves, so the picture depends on one number: progress
// (0 = ball, 1 = open group). Main thread only.
class BallTransition final : public BallTransitionHandle, public std::enable_shared_from_this<BallTransition> {
public:
    // The clock layer the style records on, and the latest end recorded so far.
    struct Timeline {
        Layer::Ref layer;
        double end = 0;
    };
    // How the box comes in: over the last d seconds of the timeline as it
    // stands, or from s for d seconds.
    struct AtEnd {
        double d = 0;
    };
    struct During {
        double s = 0;
        double d = 0;
    };
    using Arrival = std::variant<AtEnd, During>;
    using Builder = void (*)(const BallScene&, Timeline&);

    // `loop` schedules the rests and removals; it must outlive the transition.
    BallTransition(MainLoop& loop, UUID regionID);

    UUID regionID;
    std::vector<UUID> hiddenCards;
    // haptic and onRest come with the handle.
    const Layer::Ref host = Layer::make();
    const Layer::Ref clock = Layer::make();
    double duration = 0.01;
    double progress = 0;
    std::optional<MainLoop::TimerID> pending;

    // Freezes the clock at x, limited to 0…1.
    void scrub(double x) override;
    // Runs the clock from the stored progress towards the open group or the
    // ball, and rests when it gets there.
    void play(bool open) override;
    // Fades the host out and takes it out of the tree shortly after.
    void remove();

    static const LayerActionsRef& noActions();
    static const TimingFunctionRef& easeOut();
    static const TimingFunctionRef& easeInOut();
    static const TimingFunctionRef& linear();
    // The scene's cards nearest the ball's centre first (stable).
    static std::vector<BallScene::Card> byReach(const BallScene& scene);
    // The style operation of a setting, or the fade under reduced motion.
    static Builder builder(GroupAnimation style, bool reduceMotion);

    static constexpr double kFadeOut = 0.14;
    static constexpr double kRemovalDelay = 0.16;
    static constexpr double kShortestDuration = 0.01;

    // Building blocks shared by the styles.
    // Records a track by the house rules: begins 0.0001 s after t0, fills both
    // ways, stays after completion, and pushes the timeline's end to t0 + d.
    static void record(Timeline& timeline, Layer& layer, LayerAnimation& animation, double t0, double d,
                       const std::string& key);
    static std::shared_ptr<BasicAnimation> basic(std::string keyPath, LayerValue from, LayerValue to,
                                                 TimingFunctionRef timing);
    static std::shared_ptr<KeyframeAnimation> keyframes(std::string keyPath, std::vector<LayerValue> values,
                                                        std::vector<double> keyTimes,
                                                        std::vector<TimingFunctionRef> timings);
    static Layer::Ref addBox(const BallScene& scene, Arrival arrival, Timeline& timeline);
    static void addGlow(const BallScene& scene, double until, Timeline& timeline);
    static Layer::Ref flier(const BallScene::Card& card, Timeline& timeline);
    static std::vector<LayerValue> landingSizes(Size from, Size through, Size to);
    static void addTitle(const BallScene& scene, double from, double to, Timeline& timeline);
    // A card's starting opacity: 0 without a tile, else by its depth.
    static double startOpacity(const BallScene::Card& card);
    // The title layer's integer sizes, clamped so no zoom or title overflows.
    static Size titleSize(double textWidth, double fontSize);

    // The styles.
    static void buildFade(const BallScene& scene, Timeline& timeline);
    static void buildFanOut(const BallScene& scene, Timeline& timeline);
    static void buildSpinOut(const BallScene& scene, Timeline& timeline);
    static void buildGrow(const BallScene& scene, Timeline& timeline);
    static void buildUnwrap(const BallScene& scene, Timeline& timeline);
    static void buildDeal(const BallScene& scene, Timeline& timeline);
    static void buildRipple(const BallScene& scene, Timeline& timeline);
    // Deal's order: columns 40 points wide by left edge, each top to bottom.
    static std::vector<BallScene::Card> dealOrder(const BallScene& scene);

private:
    void cancelPending();
    void freeze();
    void rest(bool open);

    MainLoop* loop_;
};

}  // namespace tesselwick
