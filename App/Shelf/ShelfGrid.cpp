/*
 * Shows a list of paths as a scrolling two-column grid and keeps tile widgets just for the rows
 * that cross the viewport. Scrolling, resizing and new paths lead to updateTiles(), which turns
 * the scroll position into a range of file indexes, deletes the tiles outside it and makes the
 * missing ones. tiles_ finds a tile by its file's index, while content_, the tiles' parent, owns
 * them. content_ is null while the empty text shows, so layout work depends on it being set.
 */
#include "Shelf/ShelfGrid.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Model/BoardController.h"
#include "Shelf/ShelfEdgeFade.h"
#include "Shelf/ShelfGridItem.h"
#include "Shelf/ShelfLook.h"

namespace tesselwick {

ShelfGrid::ShelfGrid(std::vector<std::string> paths, std::shared_ptr<BoardController> board, QString emptyText,
                     const ShelfViewServices& services, QWidget* parent)
    : QScrollArea(parent), paths_(std::move(paths)), board_(board), emptyText_(std::move(emptyText)),
      services_(services) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No scroll bar: the edge fade shows that more rows follow.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundRole(QPalette::NoRole);
    viewport()->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateTiles(); });
    ShelfEdgeFade::install(this);
    makeWidget();
}

// The tiles are not deleted here: they are children of content_, which goes with the scroll area.
ShelfGrid::~ShelfGrid() = default;

// Starts over with either the empty text or a content widget. The old pointers are dropped first
// because setWidget() deletes what they point to and may move the scroll bar, which calls
// updateTiles(); with no paths, the null content_ makes that call return at once.
void ShelfGrid::makeWidget() {
    tiles_.clear();  // owned by the content widget, which setWidget deletes
    content_ = nullptr;
    emptyLabel_ = nullptr;
    if (paths_.empty()) {
        makeEmptyText(emptyText_);
        return;
    }
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    setWidget(content_);
    setWidgetResizable(false);
    layoutContent();
}

void ShelfGrid::setPaths(std::vector<std::string> paths, std::shared_ptr<BoardController> board) {
    // Two nulls count as the same board, so tiles whose board has gone are kept when the new board
    // is null too.
    const bool sameBoard = board_.lock() == board && (board || board_.expired());
    const bool wasEmpty = paths_.empty();
    board_ = board;
    if (wasEmpty != paths.empty()) {
        paths_ = std::move(paths);
        makeWidget();
        return;
    }
    // Tiles whose file stays in its place are kept, with their pictures and hover.
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        // Needs the old paths_, so the move comes after this loop. With tiles for a, b, c, d and
        // new paths a, x, c, tiles 0 and 2 stay, 1 is deleted to be made again for x, and 3 is
        // deleted as past the end.
        if (sameBoard && it->first < paths.size() && paths[it->first] == paths_[it->first]) {
            ++it;
            continue;
        }
        delete it->second;
        it = tiles_.erase(it);
    }
    paths_ = std::move(paths);
    if (content_) layoutContent();
}

// Without a label the text is just stored, and shows once makeWidget() next finds no paths.
void ShelfGrid::setEmptyText(QString text) {
    emptyText_ = std::move(text);
    if (emptyLabel_) emptyLabel_->setText(emptyText_);
}

void ShelfGrid::makeEmptyText(const QString& text) {
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, kEmptyPadding, 0, kEmptyPadding);
    emptyLabel_ = new QLabel(holder);
    emptyLabel_->setTextFormat(Qt::PlainText);
    emptyLabel_->setText(text);
    emptyLabel_->setWordWrap(true);
    emptyLabel_->setAlignment(Qt::AlignCenter);
    emptyLabel_->setFont(ShelfLook::font(*this, kEmptyTextSize));
    // Takes the grid's palette, not the label's, which holds the colour set here the time before.
    ShelfLook::setSecondaryText(*emptyLabel_, palette());
    layout->addWidget(emptyLabel_);
    layout->addStretch(1);
    setWidget(holder);
    // The empty text follows the viewport's width so that it can wrap; the grid's content is sized
    // by layoutContent() instead.
    setWidgetResizable(true);
}

// Rounds up, so a last odd file gets a row: 5 files give (5 + 1) / 2 = 3 rows, and none give 0.
int ShelfGrid::rowCount() const { return static_cast<int>((paths_.size() + kColumns - 1) / kColumns); }

double ShelfGrid::columnWidth() const {
    const double available = viewport()->width() - kColumnSpacing * (kColumns - 1);
    // A viewport 308 wide gives (308 - 8) / 2 = 150. One 20 wide would give 6, so the minimum of
    // 10 applies and the columns run past the right edge.
    return std::max(kMinColumnWidth, available / kColumns);
}

double ShelfGrid::rowHeight() const { return ShelfGridItem::tileHeight(*this); }

QRectF ShelfGrid::tileFrame(std::size_t index) const {
    const double row = static_cast<double>(index / kColumns);
    const double column = static_cast<double>(index % kColumns);
    const double width = columnWidth();
    // Centred when the columns are narrower than the view.
    const double total = width * kColumns + kColumnSpacing * (kColumns - 1);
    const double left = std::max(0.0, (viewport()->width() - total) / 2);
    return QRectF(left + column * (width + kColumnSpacing), row * (rowHeight() + kRowSpacing), width, rowHeight());
}

std::vector<ShelfGridItem*> ShelfGrid::tiles() const {
    std::vector<ShelfGridItem*> made;
    for (const auto& [index, tile] : tiles_) made.push_back(tile);
    return made;
}

ShelfGridItem* ShelfGrid::tile(std::size_t index) const {
    auto found = tiles_.find(index);
    return found == tiles_.end() ? nullptr : found->second;
}

QSize ShelfGrid::sizeHint() const {
    // Asks for the height of all rows, not just those with tiles; with the empty text showing,
    // that widget's own hint is used.
    if (!content_) return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
    const double height = rowCount() * rowHeight() + std::max(0, rowCount() - 1) * kRowSpacing;
    return QSize(QScrollArea::sizeHint().width(), static_cast<int>(std::ceil(height)));
}

void ShelfGrid::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (content_) layoutContent();
}

void ShelfGrid::changeEvent(QEvent* event) {
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && emptyLabel_) ShelfLook::setSecondaryText(*emptyLabel_, palette());
}

bool ShelfGrid::viewportEvent(QEvent* event) {
    // The scroll bar coming or going narrows or widens the columns.
    if (event->type() == QEvent::Resize && content_) layoutContent();
    return QScrollArea::viewportEvent(event);
}

void ShelfGrid::layoutContent() {
    const double height = rowCount() * rowHeight() + std::max(0, rowCount() - 1) * kRowSpacing;
    // Resizing the content can clamp the scroll position and so run updateTiles() already. The
    // call below is still needed: when the position stays, no signal comes, yet the tiles may need
    // new widths.
    content_->resize(viewport()->width(), static_cast<int>(std::ceil(height)));
    updateTiles();
}

void ShelfGrid::updateTiles() {
    if (!content_) return;
    const double pitch = rowHeight() + kRowSpacing;
    const double top = verticalScrollBar()->value();
    const double bottom = top + viewport()->height();
    // With a pitch of 120, a scroll position of 130 and a view 300 high, first is floor(1.08) = 1
    // and last is ceil(3.58) - 1 = 3, so indexes 2 to 7 get tiles. A bottom edge at exactly 360
    // leaves out row 3, which starts there.
    const int first = std::max(0, static_cast<int>(std::floor(top / pitch)));
    // The last row whose top is above the view's bottom edge.
    const int last = std::min(rowCount() - 1, static_cast<int>(std::ceil(bottom / pitch)) - 1);
    const std::size_t begin = static_cast<std::size_t>(first) * kColumns;
    // A view without height at the top gives last = -1; the test keeps that from being cast and
    // yields an empty range, which drops the tiles.
    const std::size_t end = last < first ? begin : std::min(paths_.size(), static_cast<std::size_t>(last + 1) * kColumns);
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        if (it->first >= begin && it->first < end) {
            ++it;
            continue;
        }
        delete it->second;
        it = tiles_.erase(it);
    }
    for (std::size_t index = begin; index < end; ++index) {
        // The lookup inserts a null entry for a missing index, and the reference lets the new tile
        // fill it.
        ShelfGridItem*& tile = tiles_[index];
        if (!tile) {
            tile = new ShelfGridItem(paths_[index], board_.lock(), services_, content_);
            // A child added to a parent that is already visible stays hidden until shown.
            tile->show();
        }
        // Kept tiles are placed again too, since the column width may have changed.
        const QRectF frame = tileFrame(index);
        const QPoint topLeft(qRound(frame.left()), qRound(frame.top()));
        // QRect's second corner is the last pixel inside, hence the 1 taken off. Rounding edges
        // rather than widths keeps the gap whole: columns of 150.5 end at 151 and start again at
        // 159, 8 apart.
        tile->setGeometry(QRect(topLeft, QPoint(qRound(frame.right()), qRound(frame.bottom())) - QPoint(1, 1)));
    }
}

}  // namespace tesselwick
