#pragma once

#include <QPushButton>
#include <memory>

#include "Runtime/MainLoop.h"
#include "Welcome/Motion.h"

namespace tesselwick {

// The onboarding views' capsule button: prominent ones filled with the
// primary colour, the others a faint capsule. Only the capsule takes clicks;
// it shrinks a little while pressed.
class PillButton : public QPushButton {
public:
    static constexpr double kFontSize = 13;
    static constexpr int kVerticalPadding = 9;
    static constexpr double kPressedScale = 0.96;

    PillButton(const QString& title, bool prominent, std::shared_ptr<MainLoop> loop, QWidget* parent = nullptr);

    bool prominent() const { return prominent_; }
    int horizontalPadding() const { return prominent_ ? 18 : 14; }
    // The drawn scale now (1, or less while pressed).
    double pressScale() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void pressChanged(bool pressed);

    bool prominent_;
    std::shared_ptr<MainLoop> loop_;
    Track scale_{1};
    FrameTicker ticker_;
};

}  // namespace tesselwick
