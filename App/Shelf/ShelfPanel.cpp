/*
 * Runs a frameless window that stays on top, whose content slides sideways and whose opacity
 * fades. Starting an animation stores its end as the resting value; apply() then writes the values
 * for the present moment to the content and the window, and a repeating tick calls it until both
 * animations are over. Timers go through schedule(), which keeps their ids so that the destructor
 * can cancel them.
 */
#include "Shelf/ShelfPanel.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "Shelf/Model/ShelfController.h"
#include "Shelf/X11Desktop.h"

namespace tesselwick {

namespace {

constexpr double kFrameInterval = 1.0 / 60;

// The rounded background of the popover; translucent corners outside it.
class ShelfBackground final : public QWidget {
public:
    explicit ShelfBackground(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), ShelfPanel::kCornerRadius, ShelfPanel::kCornerRadius);
        QColor fill = palette().color(QPalette::Window);
        fill.setAlpha(245);
        painter.fillPath(shape, fill);
        QColor edge = palette().color(QPalette::WindowText);
        edge.setAlpha(40);
        painter.setPen(QPen(edge, 1));
        painter.drawPath(shape);
    }
};

// Clamped before rounding, so that a huge value cannot overflow the int.
int clampedPixels(double value) { return static_cast<int>(std::lround(std::clamp(value, -1e6, 1e6))); }

}  // namespace

// Nothing means the animation is over, and callers then use the resting value. The negated test
// also ends one whose duration is zero, negative or not a number.
std::optional<double> ShelfPanel::Animation::valueAt(double now) const {
    // Done a nanosecond early: the loop's clock counts whole nanoseconds.
    if (!(duration > 0) || now >= start + duration - 1e-9) return std::nullopt;
    double fraction = std::clamp((now - start) / duration, 0.0, 1.0);
    return from + (to - from) * curve->evaluate(fraction);
}

ShelfPanel::ShelfPanel(std::shared_ptr<MainLoop> loop)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), loop_(std::move(loop)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    // A floating panel never keeps the app running, nor ends it when closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::ClickFocus);
    content_ = new ShelfBackground(this);
    resize(static_cast<int>(ShelfController::kWidth), 480);
    // A hidden widget gets its resize event when it is shown, so the content is sized here as
    // well.
    content_->setGeometry(rect());
}

ShelfPanel::~ShelfPanel() {
    // The callbacks hold a bare pointer to the panel, so none may fire after it is gone.
    for (MainLoop::TimerID timer : timers_) loop_->cancel(timer);
}

double ShelfPanel::presentedOffset() const {
    if (slide_) {
        if (auto value = slide_->valueAt(loop_->now())) return *value;
    }
    return restingOffset_;
}

double ShelfPanel::presentedAlpha() const {
    if (fade_) {
        if (auto value = fade_->valueAt(loop_->now())) return *value;
    }
    return restingAlpha_;
}

Rect ShelfPanel::frame() const {
    QRect box = geometry();
    return Rect(box.x(), box.y(), box.width(), box.height());
}

void ShelfPanel::setFrame(Rect frame) {
    setGeometry(clampedPixels(frame.minX()), clampedPixels(frame.minY()), clampedPixels(frame.width()),
                clampedPixels(frame.height()));
    update();
}

void ShelfPanel::orderFront() {
    if (!isVisible()) {
        X11Desktop::markStickyAndSkipped(*this);
        // Stays false until a tick finds the panel visible; until then presentedTranslation()
        // returns nothing.
        hasPresented_ = false;
    }
    // Applied before show(), so the panel appears with the right offset and opacity.
    apply();
    show();
    raise();
}

void ShelfPanel::orderOut() {
    hide();
    hasPresented_ = false;
}

void ShelfPanel::setAlpha(double alpha) {
    // Without this a running fade would still win over the resting value in presentedAlpha().
    fade_.reset();
    restingAlpha_ = alpha;
    apply();
}

void ShelfPanel::animateAlpha(double alpha, double duration, std::function<void()> completion) {
    // Starts from the opacity shown now, so a fade that interrupts another does not jump.
    fade_ = Animation{presentedAlpha(), alpha, loop_->now(), duration,
                      TimingFunction::named(TimingFunction::Name::easeInEaseOut)};
    restingAlpha_ = alpha;
    // The completion has a timer of its own: it runs after `duration` even if another fade has
    // taken over by then.
    if (completion) schedule(duration, std::move(completion));
    apply();
    scheduleTick();
}

std::optional<double> ShelfPanel::presentedTranslation() const {
    if (!isVisible() || !hasPresented_) return std::nullopt;
    return presentedOffset();
}

void ShelfPanel::slide(double from, double to, double duration, Curve curve) {
    auto timing = TimingFunction::bezier(static_cast<float>(curve.x1), static_cast<float>(curve.y1),
                                         static_cast<float>(curve.x2), static_cast<float>(curve.y2));
    slide_ = Animation{from, to, loop_->now(), duration, std::move(timing)};
    restingOffset_ = to;
    apply();
    scheduleTick();
}

void ShelfPanel::resetTranslation() {
    restingOffset_ = 0;
    apply();
}

// Null until Qt has created the native window.
NativeWindow ShelfPanel::nativeWindow() const { return windowHandle(); }

void ShelfPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    content_->resize(size());
    updateMask();
}

// Without a compositor the translucent corners would show black: cut them off.
void ShelfPanel::updateMask() {
    if (X11Desktop::hasCompositor()) {
        clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void ShelfPanel::apply() {
    // The slide moves the content inside the window, whose own position stays, so the window's
    // edges cut it off.
    content_->move(clampedPixels(presentedOffset()), 0);
    setWindowOpacity(std::clamp(presentedAlpha(), 0.0, 1.0));
}

bool ShelfPanel::isAnimating() const {
    double now = loop_->now();
    // Tests whether there is a value, not what it is: an animation passing through 0 still counts
    // as running.
    return (slide_ && slide_->valueAt(now)) || (fade_ && fade_->valueAt(now));
}

void ShelfPanel::scheduleTick() {
    if (tick_) return;
    tick_ = schedule(kFrameInterval, [this] {
        // Cleared first, or scheduleTick() below would see a pending tick and stop the chain. The
        // tick that finds both animations over has already applied their resting values.
        tick_.reset();
        apply();
        hasPresented_ = isVisible();
        if (isAnimating()) scheduleTick();
    });
}

MainLoop::TimerID ShelfPanel::schedule(double seconds, std::function<void()> task) {
    // The id is known once the loop returns it, after the callback is built, so both share this
    // holder.
    auto id = std::make_shared<MainLoop::TimerID>(0);
    *id = loop_->schedule(seconds, [this, id, task = std::move(task)] {
        // Erased before the task runs, so the callback does not touch the panel after a task that
        // destroys it.
        timers_.erase(*id);
        task();
    });
    timers_.insert(*id);
    return *id;
}

}  // namespace tesselwick
