/*
 * Draws one sidebar row and runs its action on a click. What it shows follows from config_,
 * hovering_ and the palette: setConfig and the enter and leave events change the first two and ask
 * for a repaint, and paintEvent takes its texts, colours and rectangles from the small methods
 * above it. The count is placed first, at the right edge, and the title gets the room left over.
 */
#include "Views/SidebarRow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "System/SymbolIcons.h"
#include "Views/DataText.h"
#include "Views/ViewStyle.h"

namespace tesselwick {

namespace {

// Used both to measure the count and to draw it, so countRect fits the digits.
QFont countFont() { return ViewStyle::systemFont(11); }

}  // namespace

SidebarRow::SidebarRow(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
    setFixedHeight(kHeight);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateAccessibility();
}

void SidebarRow::setConfig(Config config) {
    // Callers recompute every row on each change; most rows stay as they were.
    const bool looksTheSame = config.title == config_.title && config.symbol == config_.symbol &&
                              config.selected == config_.selected && config.emphasized == config_.emphasized &&
                              config.dot == config_.dot && config.count == config_.count &&
                              config.tint == config_.tint && config.muted == config_.muted;
    // Stored even when the row looks the same: the action can't be compared, and the new one must
    // replace the old.
    config_ = std::move(config);
    if (looksTheSame) return;
    updateAccessibility();
    update();
}

void SidebarRow::updateAccessibility() {
    setAccessibleName(DataText::singleLine(config_.title));
    // Selection is otherwise shown only by colour and weight, so it is put into words for
    // assistive tools.
    setAccessibleDescription(config_.selected ? "selected" : "");
}

QSize SidebarRow::sizeHint() const { return {200, kHeight}; }

QFont SidebarRow::titleFont() const { return ViewStyle::systemFont(12.5, strong() ? QFont::Medium : QFont::Normal); }

QColor SidebarRow::titleColor() const {
    const QColor primary = ViewStyle::primary(palette());
    // Strong comes before muted: a selected row has the full colour even when it is muted.
    if (strong()) return primary;
    return ViewStyle::withAlpha(primary, config_.muted ? 0.45 : 0.72);
}

QColor SidebarRow::symbolColor() const {
    // A tint wins over the selected and emphasized states.
    if (config_.tint) return *config_.tint;
    return strong() ? ViewStyle::primary(palette()) : ViewStyle::secondary(palette());
}

double SidebarRow::backgroundOpacity() const {
    // Hovering adds nothing to a selected row.
    if (config_.selected) return 0.08;
    return hovering_ ? 0.04 : 0;
}

QString SidebarRow::shownCount() const { return config_.count ? QString::number(*config_.count) : QString(); }

QRect SidebarRow::countRect() const {
    if (!config_.count) return {};
    const int width = QFontMetrics(countFont()).horizontalAdvance(shownCount());
    // In a row 200 wide, a count 12 wide starts at 200 - 8 - 12 = 180.
    return QRect(this->width() - kPadding - width, 0, width, height());
}

QRect SidebarRow::titleRect() const {
    const int left = kPadding + kIconWidth + kSpacing;
    int right = width() - kPadding;
    // The title starts at 8 + 16 + 7 = 31. In a row 200 wide with its count at 180, it ends at 176
    // and is 145 wide; without a count it ends at 192 and is 161 wide.
    if (config_.count) right = countRect().left() - 4;
    // In a very narrow row the right edge can fall left of the left one; the width is then 0 and
    // not negative.
    return QRect(left, 0, std::max(0, right - left), height());
}

QString SidebarRow::shownTitle() const {
    // Measured in the same font that paintEvent draws with; another weight would cut the title at
    // the wrong place.
    return QFontMetrics(titleFont()).elidedText(DataText::singleLine(config_.title), Qt::ElideMiddle,
                                                titleRect().width());
}

void SidebarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (double opacity = backgroundOpacity(); opacity > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ViewStyle::withAlpha(ViewStyle::primary(palette()), opacity));
        painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    }
    const QRectF iconFrame(kPadding, 0, kIconWidth, height());
    // A dot takes the place of the symbol, in the same 16-pixel frame, so titles line up in both
    // kinds of row.
    if (config_.dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*config_.dot);
        painter.drawEllipse(QRectF(0, 0, 7, 7).translated(iconFrame.center() - QPointF(3.5, 3.5)));
    } else {
        const int side = 14;
        QIcon icon = SymbolIcons::icon(config_.symbol, symbolColor());
        // The symbol comes in the row's symbol colour.
        const QPixmap pixmap = icon.pixmap(QSize(side, side), devicePixelRatioF());
        // Without a pixmap the space stays empty and the title keeps its place.
        if (!pixmap.isNull())
            painter.drawPixmap(QPointF(iconFrame.center().x() - side / 2.0, iconFrame.center().y() - side / 2.0),
                               pixmap);
    }
    painter.setFont(titleFont());
    painter.setPen(titleColor());
    painter.drawText(titleRect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shownTitle());
    if (config_.count) {
        painter.setFont(countFont());
        painter.setPen(ViewStyle::tertiary(palette()));
        painter.drawText(countRect(), Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, shownCount());
    }
}

void SidebarRow::enterEvent(QEnterEvent*) {
    hovering_ = true;
    update();
}

void SidebarRow::leaveEvent(QEvent*) {
    hovering_ = false;
    update();
}

void SidebarRow::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the row and released outside does nothing, which lets the user
    // back out of a click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !config_.action) return;
    // The action may give the row a new config, and with it a new action, while it runs.
    const auto action = config_.action;
    action();
}

}  // namespace tesselwick
