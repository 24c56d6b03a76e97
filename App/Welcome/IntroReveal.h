#pragma once

#include <QObject>
#include <memory>

#include "Runtime/MainLoop.h"
#include "Runtime/Published.h"
#include "Welcome/Motion.h"

class QWidget;

namespace tesselwick {

class IntroController;
class RevealEffect;

// A window part that waits for the opening animation: transparent, 10
// points to the left and blurred until the window is revealed, then
// springing into place after `index` × 0.08 s. Owned by the widget.
class IntroReveal : public QObject {
public:
    static constexpr double kStagger = 0.08;
    static constexpr double kHiddenShift = 10;
    static constexpr double kHiddenBlur = 6;

    IntroReveal(QWidget* widget, int index, std::shared_ptr<IntroController> intro, std::shared_ptr<MainLoop> loop);

    // 0 hidden … 1 in place, now.
    double share() const;
    int index() const { return index_; }
    RevealEffect* effect() const { return effect_; }

private:
    void revealedChanged(bool revealed);
    void apply();

    int index_;
    std::shared_ptr<MainLoop> loop_;
    RevealEffect* effect_;
    Track share_;
    FrameTicker ticker_;
    Observation observation_;
};

// Applies the reveal to a window part (the window's introReveal hook).
void introReveal(QWidget* widget, int index, const std::shared_ptr<IntroController>& intro,
                 const std::shared_ptr<MainLoop>& loop);

}  // namespace tesselwick
