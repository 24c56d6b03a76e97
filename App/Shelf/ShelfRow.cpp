/*
 * Lays out and paints one clickable row by hand; only the thumbnail stack is a visible child. The
 * geometry starts from pictureBox() on the left and chevronRect() on the right, and the text gets
 * what lies between. Hover comes in through the tracker, which drives fade_, whose callback
 * repaints the row. setCollection() swaps the data in place and rebuilds the stack only when it
 * has to.
 */
#include "Shelf/ShelfRow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "Shelf/ThumbnailStack.h"
#include "System/HoverTracker.h"
#include "System/SymbolIcons.h"

namespace tesselwick {

namespace {

// Titles are drawn on a single line, so a line break in the text becomes a space.
QString plain(const std::string& text) {
    QString line = QString::fromStdString(text);
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

void drawSymbol(QPainter& painter, std::string_view symbol, const QColor& ink, const QRectF& box, double side,
                double ratio) {
    // The pixmap is made for the screen's pixel ratio, so at ratio 2 a side of 12 can hold 24
    // pixels. The source rectangle is therefore in pixmap pixels and the target in row
    // coordinates.
    const QPixmap pixmap = SymbolIcons::icon(symbol, ink).pixmap(QSize(qRound(side), qRound(side)), ratio);
    if (pixmap.isNull()) return;
    painter.drawPixmap(QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), pixmap,
                       QRectF(pixmap.rect()));
}

}  // namespace

ShelfRow::ShelfRow(ShelfCollection collection, std::function<void()> action, const ShelfViewServices& services,
                   QWidget* parent)
    : QAbstractButton(parent),
      collection_(std::move(collection)),
      action_(std::move(action)),
      services_(services),
      fade_(services.loop, [this] { update(); }) {
    setFocusPolicy(Qt::NoFocus);
    // Must come before makeStack(), which places the stack from height().
    setFixedHeight(kHeight);
    setAccessibleName(title());
    makeStack();
    tracker_ = new HoverTracker(this, [this](bool inside) { setHovering(inside); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The action may replace this row while it runs.
        const auto action = action_;
        if (action) action();
    });
}

// The base class hides the widget as it goes, after the members the tracker's
// action touches are gone: the tracker must go first.
std::vector<std::string> ShelfRow::stackedPaths() const {
    // A collection with a symbol shows a tile instead of thumbnails, so it has no paths to compare
    // or load.
    if (collection_.symbol) return {};
    const std::size_t count = std::min<std::size_t>(collection_.urls.size(), ThumbnailStack::kMaxCount);
    return {collection_.urls.begin(), collection_.urls.begin() + static_cast<std::ptrdiff_t>(count)};
}

void ShelfRow::makeStack() {
    if (collection_.symbol) return;
    stack_ = new ThumbnailStack(stackedPaths(), services_, this);
    const QRectF box = pictureBox();
    // Moved up and left by the stack's margin, so that the margin falls outside the picture box.
    stack_->move(qRound(box.x()) - ThumbnailStack::kMargin, qRound(box.y()) - ThumbnailStack::kMargin);
    // Qt shows children along with their parent, but a child made after the parent is already
    // visible stays hidden until it is shown itself.
    if (isVisible()) stack_->show();
}

void ShelfRow::setCollection(ShelfCollection collection, std::function<void()> action) {
    // Taken even when the collection is equal: functions cannot be compared, and the new one may
    // have captured different state.
    action_ = std::move(action);
    if (collection == collection_) return;
    // Must be read before collection_ is overwritten. A file added beyond the first kMaxCount
    // leaves these paths equal, so only the count text changes and the thumbnails stay.
    const std::vector<std::string> before = stackedPaths();
    const bool hadSymbol = collection_.symbol.has_value();
    collection_ = std::move(collection);
    setAccessibleName(title());
    // The thumbnails are made again only when the files they show change.
    if (hadSymbol != collection_.symbol.has_value() || before != stackedPaths()) {
        delete stack_;
        // makeStack() returns early for a symbol, and resizeEvent() would then use the deleted
        // stack if the pointer were not cleared.
        stack_ = nullptr;
        makeStack();
    }
    update();
}

ShelfRow::~ShelfRow() { delete tracker_; }

QString ShelfRow::detailText(const ShelfCollection& collection) {
    const auto count = static_cast<long long>(collection.urls.size());
    if (collection.kind.which == ShelfCollection::Kind::Case::folder)
        return QStringLiteral("Newest first · %1 files").arg(count);
    if (count == 1) return QStringLiteral("1 file");
    return QStringLiteral("%1 files").arg(count);
}

QString ShelfRow::title() const { return plain(collection_.title); }

QFont ShelfRow::titleFont() const { return ShelfLook::font(*this, kTitleSize, QFont::DemiBold); }
QFont ShelfRow::detailFont() const { return ShelfLook::font(*this, kDetailSize); }
QFont ShelfRow::chevronFont() const { return ShelfLook::font(*this, kChevronSize, QFont::DemiBold); }

QSize ShelfRow::sizeHint() const { return QSize(240, kHeight); }

QRectF ShelfRow::pictureBox() const {
    // At the fixed height of 44 this is x 6, y (44 - 32) / 2 = 6, so the box ends at x 42.
    return kPictureBox.translated(kPadding, (height() - kPictureBox.height()) / 2);
}

QRectF ShelfRow::symbolTile() const {
    if (!collection_.symbol) return {};
    const QRectF box = pictureBox();
    return QRectF(box.center().x() - kSymbolTileSide / 2, box.center().y() - kSymbolTileSide / 2, kSymbolTileSide,
                  kSymbolTileSide);
}

// A symbol's box is a little taller than its font size, as its glyph is.
QRectF ShelfRow::chevronRect() const {
    // 10 × 1.2 = 12, so in a row 240 wide the chevron starts at 240 - 6 - 12 = 222.
    const double side = kChevronSize * kSymbolScale;
    return QRectF(width() - kPadding - side, (height() - side) / 2, side, side);
}

QRectF ShelfRow::textRect() const {
    // In a row 240 wide the text runs from 42 + 10 = 52 to 222 - 10 = 212. The chevron's room is
    // kept even while it is hidden, so the title does not shift on hover. A very narrow row gives
    // width 0, not a negative one.
    const double left = pictureBox().right() + kSpacing;
    const double right = chevronRect().left() - kSpacing;
    return QRectF(left, 0, std::max(0.0, right - left), height());
}

void ShelfRow::setHovering(bool hovering) {
    // The flag flips at once, while the fade's value, which painting uses, follows over time.
    hovering_ = hovering;
    fade_.setOn(hovering);
}

void ShelfRow::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    if (stack_) {
        const QRectF box = pictureBox();
        stack_->move(qRound(box.x()) - ThumbnailStack::kMargin, qRound(box.y()) - ThumbnailStack::kMargin);
    }
}

void ShelfRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read once, so that the fill and the chevron show the same moment of the fade.
    const double hover = fade_.value();
    if (hover > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ShelfLook::withAlpha(ShelfLook::primary(palette()), kHoverFill * hover));
        painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    }
    if (collection_.symbol) paintSymbolTile(painter);
    paintTexts(painter);
    if (hover > 0) {
        // The opacity stays set on the painter, so the chevron is drawn last; any earlier and the
        // texts would fade with it.
        painter.setOpacity(hover);
        drawSymbol(painter, "chevron.right", ShelfLook::tertiary(palette()), chevronRect(), chevronRect().width(),
                   devicePixelRatioF());
    }
}

void ShelfRow::paintSymbolTile(QPainter& painter) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(ShelfLook::withAlpha(ShelfLook::primary(palette()), 0.06));
    painter.drawRoundedRect(symbolTile(), kSymbolTileRadius, kSymbolTileRadius);
    drawSymbol(painter, *collection_.symbol, ShelfLook::secondary(palette()), symbolTile(), kSymbolSize * kSymbolScale,
               devicePixelRatioF());
}

// Title above detail, the pair centred on the row.
void ShelfRow::paintTexts(QPainter& painter) const {
    const QRectF text = textRect();
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF detailMetrics(detailFont());
    // With line heights of 16 and 13 the pair starts at (44 - 29) / 2 = 7.5.
    const double top = (height() - titleMetrics.height() - detailMetrics.height()) / 2;
    painter.setFont(titleFont());
    painter.setPen(ShelfLook::primary(palette()));
    // The text is shortened with the metrics of the font just set on the painter; with another
    // font's metrics it could be cut by the rectangle or shortened too early.
    painter.drawText(QRectF(text.left(), top, text.width(), titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     titleMetrics.elidedText(title(), Qt::ElideRight, text.width()));
    painter.setFont(detailFont());
    painter.setPen(ShelfLook::secondary(palette()));
    painter.drawText(QRectF(text.left(), top + titleMetrics.height(), text.width(), detailMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     detailMetrics.elidedText(detail(), Qt::ElideRight, text.width()));
}

}  // namespace tesselwick
