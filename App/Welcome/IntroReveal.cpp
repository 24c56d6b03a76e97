/*
 * Fades, slides and unblurs one widget as the intro's revealed value changes. A change sets a new
 * target for share_, the ticker then calls apply() frame by frame, and apply() turns the share
 * into a state for the widget's graphics effect. Without a loop the share jumps straight to its
 * target.
 */
#include "Welcome/IntroReveal.h"

#include <QWidget>
#include <algorithm>

#include "Model/IntroController.h"
#include "Welcome/RevealEffect.h"

namespace tesselwick {

IntroReveal::IntroReveal(QWidget* widget, int index, std::shared_ptr<IntroController> intro,
                         std::shared_ptr<MainLoop> loop)
    : QObject(widget), index_(index), loop_(std::move(loop)), effect_(new RevealEffect(widget)),
      share_(!intro || intro->revealed.get() ? 1 : 0), ticker_(loop_, [this] {
          apply();
          return loop_ && share_.moving(loop_->now());
      }) {
    setObjectName(QStringLiteral("introReveal"));
    widget->setGraphicsEffect(effect_);
    if (intro)
        observation_ = intro->revealed.observe([this](const bool& revealed) { revealedChanged(revealed); });
    apply();
}

double IntroReveal::share() const { return loop_ ? share_.value(loop_->now()) : share_.target(); }

void IntroReveal::revealedChanged(bool revealed) {
    const double target = revealed ? 1 : 0;
    // A repeated value must not restart the spring, which would also wait out the delay again.
    if (target == share_.target()) return;
    if (!loop_) {
        share_.jump(target);
    } else {
        // The reveal is staggered, so index 3 starts 0.24 s late; hiding starts at once.
        share_.animate(target, loop_->now(), Curve::springy(0.55, 0.86), revealed ? index_ * kStagger : 0);
        ticker_.start();
    }
    apply();
}

void IntroReveal::apply() {
    const double share = this->share();
    RevealEffect::State state;
    state.opacity = std::clamp(share, 0.0, 1.0);
    // The share is not clamped here: a spring at 1.05 puts the part 0.5 points right of its place.
    state.offset = QPointF(-kHiddenShift * (1 - share), 0);
    state.blurRadius = std::max(0.0, kHiddenBlur * (1 - share));
    effect_->setState(state);
}

void introReveal(QWidget* widget, int index, const std::shared_ptr<IntroController>& intro,
                 const std::shared_ptr<MainLoop>& loop) {
    if (!widget) return;
    new IntroReveal(widget, index, intro, loop);
}

}  // namespace tesselwick
