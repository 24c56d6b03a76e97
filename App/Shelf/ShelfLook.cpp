/*
 * Supplies the Shelf's fonts and colours through TextLook, paints soft shadows and runs the hover
 * fade. HoverFade works out its value from the loop's clock when asked; its timer just calls the
 * changed callback so that the owner reads again. setOn() starts that timer and tick() renews it
 * until the time is up.
 */
#include "Shelf/ShelfLook.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "Layers/TimingFunction.h"
#include "System/TextLook.h"

namespace tesselwick {

namespace ShelfLook {

QFont font(const QWidget& widget, double size, QFont::Weight weight) {
    return TextLook::sized(QApplication::font(), widget, size, weight);
}

double pixelSize(const QWidget& widget, const QFont& font) { return TextLook::pixelSize(widget, font); }

QColor withAlpha(QColor color, double alpha) { return TextLook::withAlpha(color, alpha); }

QColor primary(const QPalette& palette) { return TextLook::primary(palette); }
QColor secondary(const QPalette& palette) { return TextLook::secondary(palette); }
QColor tertiary(const QPalette& palette) { return TextLook::tertiary(palette, 0.25); }
QColor accent(const QPalette& palette) { return TextLook::accent(palette); }

void setSecondaryText(QWidget& widget, const QPalette& from) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, secondary(from));
    widget.setPalette(palette);
}

// Stacked outlines of falling opacity stand in for a Gaussian blur: cheap
// enough for every tile, and close at these small radii.
void paintShadow(QPainter& painter, const QPainterPath& shape, double opacity, double radius, double dx, double dy) {
    if (opacity <= 0) return;
    painter.save();
    painter.translate(dx, dy);
    painter.setBrush(Qt::NoBrush);
    // A radius of 3 gives 6 outlines, spreading from 3 down to 0.5 with weights from 1/7 up to
    // 6/7. At least one step keeps the divisions valid.
    const int steps = std::max(1, static_cast<int>(std::ceil(radius * 2)));
    for (int step = steps; step >= 1; --step) {
        const double spread = radius * step / steps;
        const double weight = 1.0 - static_cast<double>(step) / (steps + 1);
        // A stroke lies half on either side of the path, so it takes twice the spread to reach
        // that far out.
        painter.setPen(QPen(withAlpha(Qt::black, opacity * weight / steps * 2), spread * 2, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(shape);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Qt::black, opacity));
    painter.drawPath(shape);
    painter.restore();
}

}  // namespace ShelfLook

namespace {
constexpr double kFrame = 1.0 / 60;
}

HoverFade::HoverFade(std::shared_ptr<MainLoop> loop, std::function<void()> changed)
    : loop_(std::move(loop)), changed_(std::move(changed)) {}

HoverFade::~HoverFade() {
    if (timer_ && loop_) loop_->cancel(*timer_);
}

double HoverFade::fraction() const {
    // With no loop there is no clock, so the value jumps to its target.
    if (!loop_) return 1;
    return std::clamp((loop_->now() - start_) / ShelfLook::kHoverDuration, 0.0, 1.0);
}

double HoverFade::value() const {
    static const auto easeOut = TimingFunction::named(TimingFunction::Name::easeOut);
    return from_ + (to_ - from_) * easeOut->evaluate(fraction());
}

void HoverFade::setOn(bool on) {
    const double target = on ? 1 : 0;
    if (target == to_) return;
    // Read before the target and start change: a fade turned round midway goes on from the value
    // it shows.
    from_ = value();
    to_ = target;
    start_ = loop_ ? loop_->now() : 0;
    if (changed_) changed_();
    // A pending timer is enough, as tick() measures against the new start.
    if (!loop_ || timer_) return;
    // self_ dies with the fade, so a late callback finds nothing to lock.
    std::weak_ptr<HoverFade*> weak = self_;
    timer_ = loop_->schedule(kFrame, [weak] {
        if (auto self = weak.lock()) (*self)->tick();
    });
}

void HoverFade::tick() {
    timer_.reset();
    if (changed_) changed_();
    // Tested after the callback, so the final value is reported too.
    if (fraction() >= 1) return;
    std::weak_ptr<HoverFade*> weak = self_;
    timer_ = loop_->schedule(kFrame, [weak] {
        if (auto self = weak.lock()) (*self)->tick();
    });
}

}  // namespace tesselwick
