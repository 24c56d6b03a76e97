/*
 * Paints a circular progress indicator with a symbol in the middle. setProgress() gives the track
 * a new target and starts the ticker, which repaints until the spring rests; drawnArc() turns the
 * track's value at that moment into the share that paintEvent() draws. Without a loop the new
 * progress shows at the next repaint.
 */
#include "Welcome/ProgressRing.h"

#include <QPainter>
#include <algorithm>

#include "System/SymbolIcons.h"
#include "Views/ViewStyle.h"

namespace tesselwick {

namespace {
constexpr int kSymbolSide = 15;
}

ProgressRing::ProgressRing(double progress, std::string symbol, QColor accent, std::shared_ptr<MainLoop> loop,
                           QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), accent_(accent), loop_(std::move(loop)), progress_(progress),
      ticker_(loop_, [this] {
          update();
          return loop_ && progress_.moving(loop_->now());
      }) {
    setFixedSize(kSide, kSide);
    // Mouse events pass through to whatever lies beneath the ring.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressRing::setProgress(double progress) {
    // Compared with the target, not the drawn value, so repeating a progress mid-spring doesn't
    // restart it.
    if (progress == progress_.target()) return;
    if (!loop_) {
        progress_.jump(progress);
    } else {
        progress_.animate(progress, loop_->now(), Curve::springy(0.6, 0.8));
        ticker_.start();
    }
    update();
}

double ProgressRing::drawnArc() const {
    const double now = loop_ ? progress_.value(loop_->now()) : progress_.target();
    // Progress 0 still draws 4 % of the circle, and a spring overshooting 1 stops at a full turn.
    return std::clamp(std::max(now, kMinimumArc), 0.0, 1.0);
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen straddles its path, so the circle is inset by half the line: 2 on each side of 42
    // leaves a diameter of 38.
    const QRectF circle = QRectF(rect()).adjusted(kLineWidth / 2, kLineWidth / 2, -kLineWidth / 2, -kLineWidth / 2);
    painter.setPen(QPen(ViewStyle::withAlpha(ViewStyle::primary(palette()), 0.08), kLineWidth));
    painter.drawEllipse(circle);
    QPen arc(accent_, kLineWidth);
    arc.setCapStyle(Qt::RoundCap);
    // The minus sign below makes the arc run clockwise: a share of 0.25 sweeps -1440, from the top
    // to three o'clock.
    painter.setPen(arc);
    // Qt's angles run counter-clockwise from three o'clock, in sixteenths of a degree.
    painter.drawArc(circle, 90 * 16, -static_cast<int>(std::lround(drawnArc() * 360 * 16)));
    const QIcon icon = SymbolIcons::icon(symbol_, accent_);
    if (!icon.isNull())
        icon.paint(&painter, QRect((kSide - kSymbolSide) / 2, (kSide - kSymbolSide) / 2, kSymbolSide, kSymbolSide));
}

}  // namespace tesselwick
