/*
 * Plays the opening animation in a separate translucent window laid over the main one. The
 * timeline works out the disc, logo and fade for the current moment; the ticker asks for a repaint
 * until the timeline has finished, and each paint draws the state it reads then. Positions are in
 * overlay points, where the main window starts at (80, 80). The drawing functions are static and
 * depend only on their arguments.
 */
#include "Welcome/IntroOverlay.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "Welcome/AppIconImage.h"
#include "Welcome/Motion.h"

namespace tesselwick {

namespace {

// The share of a Gaussian-blurred edge's darkness at `t` standard deviations outside it.
double blurredEdge(double t) { return 0.5 * std::erfc(t / std::sqrt(2.0)); }

// The blurred disc's shadow as a radial gradient: its edge profile is the
// Gaussian's, worked out here once per frame from a few stops, never by
// blurring pixels.
void paintShadow(QPainter& painter, const IntroTimeline::State& state, const QRectF& windowRect) {
    // Sigma is 14, so the shadow fades to almost nothing 42 points outside the disc's edge.
    const double sigma = IntroOverlay::kShadowRadius / 2;
    const double reach = state.radius + 3 * sigma;
    if (reach <= 0) return;
    const QPointF center(state.center.x, state.center.y + IntroOverlay::kShadowDown);
    QRadialGradient gradient(center, reach);
    const QColor shadow(0, 0, 0);
    constexpr int kStops = 12;
    // Thirteen stops, 7 points apart, run from 42 inside the edge to 42 outside. On the edge
    // itself the share is 0.5, giving an alpha of 0.11.
    for (int i = 0; i <= kStops; ++i) {
        const double distance = state.radius - 3 * sigma + 6 * sigma * i / kStops;
        // With a radius under 42 the first stops would fall before the centre, and a gradient
        // takes positions from 0 to 1 only.
        if (distance < 0) continue;
        QColor stop = shadow;
        stop.setAlphaF(static_cast<float>(IntroOverlay::kShadowOpacity * blurredEdge((distance - state.radius) / sigma)));
        gradient.setColorAt(distance / reach, stop);
    }
    // The centre gets its own stop, so a small disc has a paler middle: at radius 14 the share
    // there is about 0.84 rather than 1.
    QColor inner = shadow;
    inner.setAlphaF(static_cast<float>(IntroOverlay::kShadowOpacity * blurredEdge(-state.radius / sigma)));
    gradient.setColorAt(0, inner);
    // The shadow of the cut disc ends a little past the window's edges.
    const QRectF area = windowRect.adjusted(-2 * sigma, -2 * sigma + IntroOverlay::kShadowDown, 2 * sigma,
                                            2 * sigma + IntroOverlay::kShadowDown)
                            .intersected(QRectF(center.x() - reach, center.y() - reach, 2 * reach, 2 * reach));
    // The area reaches at most 42 points past the window, below it, which the overlay's margin of
    // 80 has room for.
    painter.fillRect(area, gradient);
}

}  // namespace

// The timeline must exist before the ticker starts, because the ticker's callback reads it. The
// window's place is taken once, here, so the overlay does not follow later moves.
IntroOverlay::IntroOverlay(QWidget* window, std::shared_ptr<MainLoop> loop, std::function<void()> covered,
                           std::function<void()> done)
    : QWidget(window, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("introOverlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    const QRect frame = window ? window->frameGeometry() : QRect(0, 0, 0, 0);
    setGeometry(frame.adjusted(-kMargin, -kMargin, kMargin, kMargin));
    // The same window frame in the overlay's own coordinates, shared by the timeline and the
    // painting.
    windowRect_ = QRectF(kMargin, kMargin, frame.width(), frame.height());
    const QIcon icon = AppIconImage::current();
    const double ratio = window ? window->devicePixelRatioF() : 1.0;
    // With no icon the logo stays null and paintFrame() draws the disc alone.
    if (!icon.isNull()) logo_ = icon.pixmap(QSize(static_cast<int>(kLogoSide), static_cast<int>(kLogoSide)), ratio);
    timeline_ = std::make_unique<IntroTimeline>(
        loop, Rect(windowRect_.x(), windowRect_.y(), windowRect_.width(), windowRect_.height()), std::move(covered),
        std::move(done));
    ticker_ = std::make_unique<FrameTicker>(loop, [this] {
        update();
        return !timeline_->finished();
    });
    ticker_->start();
}

IntroOverlay::~IntroOverlay() {
    // The ticker goes first, since its callback uses the timeline.
    ticker_.reset();
    // Whatever is still due is called now.
    timeline_.reset();
}

// Only a circle that crosses the window's outline or comes near it needs the path intersection;
// the two simpler cases return early.
QPainterPath IntroOverlay::discPath(const IntroTimeline::State& state, const QRectF& windowRect) {
    QPainterPath window;
    window.addRoundedRect(windowRect, kCornerRadius, kCornerRadius);
    QPainterPath circle;
    circle.addEllipse(QPointF(state.center.x, state.center.y), state.radius, state.radius);
    const double farX = std::max(std::abs(windowRect.left() - state.center.x), std::abs(windowRect.right() - state.center.x));
    const double farY = std::max(std::abs(windowRect.top() - state.center.y), std::abs(windowRect.bottom() - state.center.y));
    // The farthest corner decides: for an 800 by 600 window with the circle at its middle that is
    // 500 points away, so from radius 500 the whole window is covered.
    if (std::hypot(farX, farY) <= state.radius) return window;  // the circle holds every corner
    // Insetting by the corner radius on each side keeps the circle clear of the rounded corners as
    // well as the straight edges.
    if (windowRect.adjusted(kCornerRadius, kCornerRadius, -kCornerRadius, -kCornerRadius)
            .contains(circle.boundingRect()))
        return circle;  // no edge cuts it
    return window.intersected(circle);
}

// Draws the shadow, then the disc, then the logo, so each covers the one before. The save and
// restore leave the caller's painter as it was.
void IntroOverlay::paintFrame(QPainter& painter, const IntroTimeline::State& state, const QRectF& windowRect,
                              const QColor& disc, const QPixmap& logo) {
    if (state.fade <= 0) return;
    painter.save();
    painter.setOpacity(state.fade);
    painter.setRenderHint(QPainter::Antialiasing);
    if (state.discOpacity > 0) {
        // setOpacity replaces the earlier value rather than multiplying it, so the fade is worked
        // in again here and for the logo.
        painter.setOpacity(state.fade * state.discOpacity);
        paintShadow(painter, state, windowRect);
        painter.fillPath(discPath(state, windowRect), disc);
    }
    if (state.logoOpacity > 0 && !logo.isNull()) {
        painter.setOpacity(state.fade * state.logoOpacity);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The logo grows and shrinks about the disc's centre: at scale 0.5 it is 38 points wide.
        const double side = kLogoSide * state.logoScale;
        painter.drawPixmap(QRectF(state.center.x - side / 2, state.center.y - side / 2, side, side), logo,
                           QRectF(logo.rect()));
    }
    painter.restore();
}

void IntroOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFrame(painter, timeline_->now(), windowRect_, palette().color(QPalette::Window), logo_);
}

}  // namespace tesselwick
