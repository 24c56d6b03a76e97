/*
 * Fades a widget by stepping a QGraphicsOpacityEffect on the main loop. fadeWidget() readies the
 * effect and queues the first step; step() then queues itself until the duration has passed. Fades
 * of one widget share a generation number kept as a property on it, and a step with an outdated
 * number ends without running `done`.
 */
#include "Canvas/Wheel/WheelFade.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "Runtime/MainLoop.h"

namespace tesselwick {
namespace {

constexpr double kTick = 1.0 / 60;
// Each widget's latest fade; an older one stops stepping.
constexpr const char* kGeneration = "wheelFadeGeneration";

struct Fade {
    // Guarded pointers and a weak loop, since a queued step may outlive all three.
    QPointer<QWidget> widget;
    QPointer<QGraphicsOpacityEffect> effect;
    double from = 0;
    double to = 1;
    double start = 0;
    double duration = 0;
    std::weak_ptr<MainLoop> loop;
    std::function<void()> done;
    int generation = 0;
};

void step(const std::shared_ptr<Fade>& fade) {
    auto loop = fade->loop.lock();
    if (!loop || !fade->widget || !fade->effect) return;
    if (fade->widget->property(kGeneration).toInt() != fade->generation) return;
    // Progress follows the clock, so late ticks don't lengthen the fade: 0.1 s into 0.25 s gives t
    // = 0.4.
    const double t = std::clamp((loop->now() - fade->start) / fade->duration, 0.0, 1.0);
    fade->effect->setOpacity(fade->from + (fade->to - fade->from) * t);
    if (t < 1) {
        loop->schedule(kTick, [fade] { step(fade); });
        return;
    }
    if (fade->done) fade->done();
}

}  // namespace

void fadeWidget(QWidget& widget, double from, double to, double duration, const std::shared_ptr<MainLoop>& loop,
                std::function<void()> done) {
    auto* effect = dynamic_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(&widget);
        widget.setGraphicsEffect(effect);
    }
    const int generation = widget.property(kGeneration).toInt() + 1;
    // Raised before the immediate path too, so setting the opacity at once also stops a running
    // fade.
    widget.setProperty(kGeneration, generation);
    // This form rejects NaN as well and keeps step() from dividing by zero.
    if (!(duration > 0) || !loop) {
        effect->setOpacity(to);
        if (done) done();
        return;
    }
    effect->setOpacity(from);
    auto fade = std::make_shared<Fade>(Fade{&widget, effect, from, to, loop->now(), duration, loop, std::move(done),
                                           generation});
    loop->schedule(kTick, [fade] { step(fade); });
}

}  // namespace tesselwick
