/*
 * Draws and sizes a capsule-shaped push button that springs smaller while held down. Qt's pressed
 * and released signals go to pressChanged(), which retargets scale_; the ticker then repaints
 * until the spring has settled, and paintEvent() reads the scale afresh each time. The same
 * capsule() outline serves for filling and for hit testing. Without a loop the scale changes in
 * one step.
 */
#include "Welcome/PillButton.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

#include "Views/ViewStyle.h"

namespace tesselwick {

namespace {

constexpr int kIconSide = 14;
constexpr int kIconGap = 6;

QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    // Half the height as radius makes both ends full semicircles.
    const double radius = rect.height() / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

// The ticker is built from loop_, not from the parameter, which has been moved from by then; this
// needs loop_ to stay declared ahead of ticker_.
PillButton::PillButton(const QString& title, bool prominent, std::shared_ptr<MainLoop> loop, QWidget* parent)
    : QPushButton(title, parent), prominent_(prominent), loop_(std::move(loop)), ticker_(loop_, [this] {
          update();
          return loop_ && scale_.moving(loop_->now());
      }) {
    setFont(ViewStyle::systemFont(kFontSize, QFont::DemiBold));
    setAutoDefault(false);
    setDefault(false);
    setFlat(true);
    // Over the board: the canvas keeps the keys, and a step's buttons are replaced as it changes.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(kIconSide, kIconSide));
    connect(this, &QPushButton::pressed, this, [this] { pressChanged(true); });
    connect(this, &QPushButton::released, this, [this] { pressChanged(false); });
    if (prominent_) ViewStyle::addShadow(*this, 0.18, 8, 4);
}

void PillButton::pressChanged(bool pressed) {
    const double target = pressed ? kPressedScale : 1;
    if (!loop_) {
        scale_.jump(target);
    } else {
        // The spring starts from the scale reached so far, so a quick click turns round midway
        // without a jump.
        scale_.animate(target, loop_->now(), Curve::springy(0.25, 0.7));
        ticker_.start();
    }
    update();
}

double PillButton::pressScale() const { return loop_ ? scale_.value(loop_->now()) : scale_.target(); }

// A prominent button adds 36 to the text's width and others 28, plus 20 for an icon; the height is
// the font's plus 18.
QSize PillButton::sizeHint() const {
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text()) + 2 * horizontalPadding();
    if (!icon().isNull()) width += kIconSide + kIconGap;
    return QSize(width, metrics.height() + 2 * kVerticalPadding);
}

// Tests the pixel's centre against the capsule at full size, so the target doesn't shrink with the
// press. In a button 32 high, the corner pixel (0, 0) lies about 21.9 from the arc's centre,
// beyond the radius of 16, and misses.
bool PillButton::hitButton(const QPoint& pos) const { return capsule(QRectF(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5)); }

void PillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double scale = pressScale();
    // Moving the centre to the origin and back makes the button shrink about its middle instead of
    // its top left corner.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    const QColor primary = ViewStyle::primary(palette());
    const QPainterPath shape = capsule(QRectF(rect()));
    if (prominent_) {
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, ViewStyle::withAlpha(primary, 0.82));
        fill.setColorAt(1, primary);
        painter.fillPath(shape, fill);
    } else {
        painter.fillPath(shape, ViewStyle::withAlpha(primary, 0.07));
    }
    const QColor ink = prominent_ ? palette().color(QPalette::Window) : ViewStyle::withAlpha(primary, 0.75);
    const QFontMetrics metrics(font());
    int contentWidth = metrics.horizontalAdvance(text());
    if (!icon().isNull()) contentWidth += kIconSide + kIconGap;
    // Icon, gap and text are centred as one block: in a width of 100 with 40 of text, the icon
    // starts at 20 and the text at 40.
    double x = (width() - contentWidth) / 2.0;
    if (!icon().isNull()) {
        QPixmap glyph = icon().pixmap(QSize(kIconSide, kIconSide), devicePixelRatioF());
        QPainter tint(&glyph);
        // SourceIn keeps the glyph's alpha and replaces its colour, so the icon matches the text
        // whatever colour it came in.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(glyph.rect(), ink);
        // Painting on the pixmap has to end before the pixmap is drawn.
        tint.end();
        painter.drawPixmap(QRectF(x, (height() - kIconSide) / 2.0, kIconSide, kIconSide), glyph, QRectF(glyph.rect()));
        x += kIconSide + kIconGap;
    }
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace tesselwick
