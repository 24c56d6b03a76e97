#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "Onboarding/GuideStep.h"
#include "Runtime/MainLoop.h"
#include "Welcome/GuideStepContent.h"

class QLabel;
class QToolButton;

namespace tesselwick {

class ProgressRing;

// One card of the guide: the ring, the title and detail, and, for a step,
// the "Next tip" button. Its shadow is drawn by the card's backdrop.
class GuideCardFace : public QWidget {
public:
    static constexpr int kHeight = 72;
    static constexpr int kSpacing = 12;
    static constexpr int kHorizontalPadding = 14;
    static constexpr int kVerticalPadding = 12;
    static constexpr double kCornerRadius = 22;
    static constexpr int kNextSide = 28;

    GuideCardFace(const GuideStepContent& content, double progress, std::optional<GuideStep> step,
                  std::shared_ptr<MainLoop> loop, QWidget* parent);

    std::optional<GuideStep> step() const { return step_; }
    ProgressRing* ring() const { return ring_; }
    QLabel* title() const { return title_; }
    QLabel* detail() const { return detail_; }
    QToolButton* nextButton() const { return next_; }
    std::function<void()> onNext;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<GuideStep> step_;
    ProgressRing* ring_;
    QLabel* title_;
    QLabel* detail_;
    QToolButton* next_ = nullptr;
};

}  // namespace tesselwick
