#pragma once

#include <QColor>
#include <QFont>
#include <functional>
#include <memory>
#include <optional>

#include "Runtime/MainLoop.h"

class QPainter;
class QPainterPath;
class QPalette;
class QRectF;
class QWidget;

namespace tesselwick {

// What the Shelf's views share: fonts in logical pixels, the text colours,
// soft shadows and the eased hover fade.
namespace ShelfLook {

// The UI font at `size` logical pixels on the widget's screen.
QFont font(const QWidget& widget, double size, QFont::Weight weight = QFont::Normal);
// The font's size in logical pixels on the widget's screen.
double pixelSize(const QWidget& widget, const QFont& font);

QColor primary(const QPalette& palette);
QColor secondary(const QPalette& palette);  // primary at 0.5
QColor tertiary(const QPalette& palette);   // primary at 0.25
QColor accent(const QPalette& palette);
QColor withAlpha(QColor color, double alpha);
// Gives the widget's text the secondary colour of `from`; set again when
// the appearance changes, as a colour set once stays.
void setSecondaryText(QWidget& widget, const QPalette& from);

// A blurred shadow of the shape in black at `opacity`, `radius` soft, moved by (dx, dy).
void paintShadow(QPainter& painter, const QPainterPath& shape, double opacity, double radius, double dx, double dy);

inline constexpr double kHoverDuration = 0.12;

}  // namespace ShelfLook

// A value between 0 and 1 that eases out toward its target over 0.12 s,
// read at the loop's clock so a test loop sees any moment. `changed` runs
// about 60 times a second while it moves.
class HoverFade {
public:
    HoverFade(std::shared_ptr<MainLoop> loop, std::function<void()> changed);
    ~HoverFade();
    HoverFade(const HoverFade&) = delete;
    HoverFade& operator=(const HoverFade&) = delete;

    void setOn(bool on);
    bool isOn() const { return to_ > 0.5; }
    double value() const;

private:
    void tick();
    double fraction() const;

    std::shared_ptr<MainLoop> loop_;
    std::function<void()> changed_;
    double from_ = 0;
    double to_ = 0;
    double start_ = 0;
    std::optional<MainLoop::TimerID> timer_;
    std::shared_ptr<HoverFade*> self_ = std::make_shared<HoverFade*>(this);
};

}  // namespace tesselwick
