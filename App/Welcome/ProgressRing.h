#pragma once

#include <QColor>
#include <QWidget>
#include <memory>
#include <string>

#include "Runtime/MainLoop.h"
#include "Welcome/Motion.h"

namespace tesselwick {

// The guide card's ring: a faint track, an accent arc from the top growing
// clockwise (never shorter than 4 %), and the step's symbol in the middle.
class ProgressRing : public QWidget {
public:
    static constexpr int kSide = 42;
    static constexpr double kLineWidth = 4;
    static constexpr double kMinimumArc = 0.04;

    ProgressRing(double progress, std::string symbol, QColor accent, std::shared_ptr<MainLoop> loop,
                 QWidget* parent = nullptr);

    // Springs to the new progress.
    void setProgress(double progress);
    double progress() const { return progress_.target(); }
    // The arc's share of the circle as drawn now.
    double drawnArc() const;
    const std::string& symbol() const { return symbol_; }

    QSize sizeHint() const override { return QSize(kSide, kSide); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    QColor accent_;
    std::shared_ptr<MainLoop> loop_;
    Track progress_;
    FrameTicker ticker_;
};

}  // namespace tesselwick
