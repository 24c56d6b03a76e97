#include "Shelf/ShelfLook.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "Canvas/Layers/TimingFunction.h"

namespace tesselwick {

namespace ShelfLook {

QFont font(const QWidget& widget, double size, QFont::Weight weight) {
    QFont font = QApplication::font();
    const int dpi = widget.logicalDpiY() > 0 ? widget.logicalDpiY() : 96;
    font.setPointSizeF(size * 72.0 / dpi);
    font.setWeight(weight);
    return font;
}

double pixelSize(const QWidget& widget, const QFont& font) {
    const int dpi = widget.logicalDpiY() > 0 ? widget.logicalDpiY() : 96;
    return font.pointSizeF() * dpi / 72.0;
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

QColor primary(const QPalette& palette) { return palette.color(QPalette::WindowText); }
QColor secondary(const QPalette& palette) { return withAlpha(primary(palette), 0.5); }
QColor tertiary(const QPalette& palette) { return withAlpha(primary(palette), 0.25); }
QColor accent(const QPalette& palette) { return palette.color(QPalette::Highlight); }

// Stacked outlines of falling opacity stand in for a Gaussian blur: cheap
// enough for every tile, and close at these small radii.
void paintShadow(QPainter& painter, const QPainterPath& shape, double opacity, double radius, double dx, double dy) {
    if (opacity <= 0) return;
    painter.save();
    painter.translate(dx, dy);
    painter.setBrush(Qt::NoBrush);
    const int steps = std::max(1, static_cast<int>(std::ceil(radius * 2)));
    for (int step = steps; step >= 1; --step) {
        const double spread = radius * step / steps;
        const double weight = 1.0 - static_cast<double>(step) / (steps + 1);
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
    from_ = value();
    to_ = target;
    start_ = loop_ ? loop_->now() : 0;
    if (changed_) changed_();
    if (!loop_ || timer_) return;
    std::weak_ptr<HoverFade*> weak = self_;
    timer_ = loop_->schedule(kFrame, [weak] {
        if (auto self = weak.lock()) (*self)->tick();
    });
}

void HoverFade::tick() {
    timer_.reset();
    if (changed_) changed_();
    if (fraction() >= 1) return;
    std::weak_ptr<HoverFade*> weak = self_;
    timer_ = loop_->schedule(kFrame, [weak] {
        if (auto self = weak.lock()) (*self)->tick();
    });
}

}  // namespace tesselwick
