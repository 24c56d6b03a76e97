/*
 * Draws the picture for an empty board: a fading grid with three file rows that drop into place.
 * setShown gives the grid track and the row tracks their targets, the ticker asks for repaints,
 * and paintEvent reads the tracks at the loop's current time through the opacity and drop getters.
 * Nothing stores a current frame, so positions and opacities are worked out again for each paint.
 * With no loop the tracks jump straight to their targets.
 */
#include "Welcome/EmptyBoardIllustration.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

#include "Views/ViewStyle.h"
#include "Welcome/GridLines.h"
#include "Welcome/WelcomeStyle.h"

namespace tesselwick {

EmptyBoardIllustration::EmptyBoardIllustration(std::shared_ptr<MainLoop> loop, QWidget* parent)
    : QWidget(parent), loop_(std::move(loop)),
      rows_{FileRow{"photo", WelcomeStyle::rgb(0.09, 0.52, 0.97), {128, 84}},
            FileRow{"doc.text", WelcomeStyle::rgb(0.36, 0.40, 0.47), {150, 104}},
            FileRow{"film", WelcomeStyle::rgb(0.93, 0.50, 0.33), {116, 72}}},
      ticker_(loop_, [this] {
          update();
          return moving();
      }) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    setFixedSize(sizeHint());
}

QSize EmptyBoardIllustration::sizeHint() const {
    return QSize(static_cast<int>(kGridWidth), static_cast<int>(kGridHeight));
}

void EmptyBoardIllustration::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    const double target = shown ? 1 : 0;
    if (!loop_) {
        grid_.jump(target);
        for (Track& track : rowTracks_) track.jump(target);
    } else {
        grid_.animate(target, now(), Curve::easeOut(0.8));
        // Rows come in one after another, with delays of 0, 0.07 and 0.14; on hiding they all
        // leave at once.
        for (std::size_t i = 0; i < rowTracks_.size(); ++i)
            rowTracks_[i].animate(target, now(), Curve::springy(0.55, 0.82),
                                  shown ? static_cast<double>(i) * kRowDelay : 0);
    }
    ticker_.start();
}

bool EmptyBoardIllustration::moving() const {
    if (!loop_) return false;
    if (grid_.moving(now())) return true;
    return std::any_of(rowTracks_.begin(), rowTracks_.end(), [this](const Track& t) { return t.moving(now()); });
}

double EmptyBoardIllustration::gridOpacity() const { return std::clamp(grid_.value(now()), 0.0, 1.0); }

double EmptyBoardIllustration::rowOpacity(int index) const {
    return std::clamp(rowTracks_.at(static_cast<std::size_t>(index)).value(now()), 0.0, 1.0);
}

double EmptyBoardIllustration::rowDrop(int index) const {
    // Not clamped as the opacity is: a value of 0 gives the full drop of 14, 1 gives none, and a
    // spring value past 1 would carry the row slightly above its place.
    return kHiddenDrop * (1 - rowTracks_.at(static_cast<std::size_t>(index)).value(now()));
}

QRectF EmptyBoardIllustration::rowRect(int index) const {
    // Three rows of 52 and two gaps of 8 make 172, so in the widget's height of 210 the tops fall
    // at 19, 79 and 139.
    const double stack = 3 * FileRow::height() + 2 * kRowSpacing;
    const double top = height() / 2.0 - stack / 2 + index * (FileRow::height() + kRowSpacing);
    return QRectF(width() / 2.0 - FileRow::kWidth / 2, top, FileRow::kWidth, FileRow::height());
}

QRectF EmptyBoardIllustration::liftedRowRect() const {
    const QRectF row = rowRect(1);
    // The row's 236 by 52 grows to 252.52 by 55.64 about its centre, then shifts 8 left, which
    // puts the top left corner at about (35.7, 77.2).
    const QSizeF size = row.size() * kLiftScale;
    return QRectF(row.center() - QPointF(size.width() / 2 + kLiftLeft, size.height() / 2), size);
}

void EmptyBoardIllustration::paintRow(QPainter& painter, int index) {
    const double opacity = rowOpacity(index);
    if (opacity <= 0.001) return;
    QRectF card = index == 1 ? liftedRowRect() : rowRect(index);
    card.translate(0, rowDrop(index));
    painter.save();
    painter.setOpacity(opacity);
    if (index == 1)
        WelcomeStyle::paintShadow(painter, card, FileRow::kCornerRadius * kLiftScale, 0.12, 14, QPointF(0, 6));
    else
        WelcomeStyle::paintShadow(painter, card, FileRow::kCornerRadius, 0.05, 6, QPointF(0, 2));
    // The lifted row is the same row drawn larger.
    painter.translate(card.topLeft());
    const double scale = index == 1 ? kLiftScale : 1;
    painter.scale(scale, scale);
    // The card size is divided by the scale again, so the row lays itself out at 236 by 52 and the
    // painter does the enlarging.
    rows_[static_cast<std::size_t>(index)].paint(painter, QRectF(QPointF(0, 0), card.size() / scale), palette());
    painter.restore();
}

void EmptyBoardIllustration::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double grid = gridOpacity();
    if (grid > 0.001) {
        const QRectF frame((width() - kGridWidth) / 2, (height() - kGridHeight) / 2, kGridWidth, kGridHeight);
        // The grid fades out towards its edges.
        QRadialGradient fade(frame.center(), 170);
        const QColor line = ViewStyle::withAlpha(ViewStyle::primary(palette()), 0.07);
        fade.setColorAt(0, line);
        // Full strength holds out to 30 from the centre, then falls to clear at 170, half the
        // grid's width.
        fade.setColorAt(30.0 / 170, line);
        fade.setColorAt(1, ViewStyle::withAlpha(line, 0));
        painter.setOpacity(grid);
        painter.setPen(QPen(QBrush(fade), 1));
        for (const GridLines::Line& each : GridLines::path(Rect(frame.x(), frame.y(), frame.width(), frame.height())))
            painter.drawLine(QPointF(each.from.x, each.from.y), QPointF(each.to.x, each.to.y));
        painter.setOpacity(1);
    }
    paintRow(painter, 0);
    paintRow(painter, 2);
    // The lifted row goes last so that its wider shadow lies over its neighbours.
    paintRow(painter, 1);
}

}  // namespace tesselwick
