#include "Shelf/ShelfGridItem.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFile>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextDocument>
#include <QUrl>
#include <cmath>

#include "Model/BoardController.h"
#include "Model/Workspace.h"
#include "Shelf/Model/ShelfController.h"
#include "Shelf/ShelfLook.h"
#include "Shelf/ShelfPicture.h"
#include "System/HoverTracker.h"

namespace tesselwick {

namespace {

// File names are bytes in the locale's encoding; decodeName keeps them exact.
QString decoded(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string lastComponent(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const auto slash = path.rfind('/');
    return slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

// What each menu entry needs, copied: the menu may outlive the tile when a
// redraw replaces the grid while it is open.
struct Target {
    std::string path;
    std::weak_ptr<BoardController> board;
    ShelfViewServices services;

    void open() const {
        if (services.workspace) services.workspace->open(path);
    }
    void reveal() const {
        if (services.workspace) services.workspace->reveal({path});
    }
    void showOnBoard(const UUID& card) const {
        auto controller = board.lock();
        if (!controller) return;
        if (services.activateApp) services.activateApp();
        controller->setSelection(IDSet{card});
        if (auto canvas = controller->canvas()) canvas->focus(card);
    }
};

}  // namespace

ShelfGridItem::ShelfGridItem(std::string path, std::shared_ptr<BoardController> board,
                             const ShelfViewServices& services, QWidget* parent)
    : QWidget(parent), path_(std::move(path)), board_(board), services_(services) {
    // Painted here inside the tile's rounded shape.
    thumbnail_ = std::make_unique<ShelfPicture>(path_, kThumbnailPixels, services_);
    thumbnail_->setChanged([this] { update(); });
    tracker_ = new HoverTracker(this, [this](bool inside) { setHovering(inside); });
    // Rich text is how Qt shows a tooltip that looks like markup: a name must show as written.
    setToolTip(Qt::convertFromPlainText(decoded(path_), Qt::WhiteSpaceNoWrap));
    setAccessibleName(name());
}

// The base class hides the widget as it goes, after the members the tracker's
// action touches are gone: the tracker must go first.
ShelfGridItem::~ShelfGridItem() { delete tracker_; }

double ShelfGridItem::tileHeight(const QWidget& reference) {
    const QFontMetricsF metrics(ShelfLook::font(reference, kNameSize));
    return kThumbnailHeight + kSpacing + std::ceil(metrics.height());
}

std::optional<PinnedFile> ShelfGridItem::pin() const {
    if (!services_.shelf) return std::nullopt;
    for (const PinnedFile& pinned : services_.shelf->pinned()) {
        if (pinned.path == path_) return pinned;
    }
    return std::nullopt;
}

QString ShelfGridItem::name() const {
    QString shown = decoded(lastComponent(path_));
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return shown;
}

QFont ShelfGridItem::nameFont() const { return ShelfLook::font(*this, kNameSize); }

QRectF ShelfGridItem::thumbnailRect() const { return QRectF(0, 0, width(), kThumbnailHeight); }

QRectF ShelfGridItem::nameRect() const {
    const double top = kThumbnailHeight + kSpacing;
    return QRectF(0, top, width(), std::max(0.0, height() - top));
}

QColor ShelfGridItem::outlineColor() const {
    return ShelfLook::withAlpha(ShelfLook::primary(palette()), hovering_ ? 0.25 : 0.06);
}

QSize ShelfGridItem::sizeHint() const { return QSize(120, static_cast<int>(std::ceil(tileHeight(*this)))); }

void ShelfGridItem::setHovering(bool hovering) {
    if (hovering_ == hovering) return;
    hovering_ = hovering;
    update();
}

std::unique_ptr<QMenu> ShelfGridItem::makeMenu() {
    auto menu = std::make_unique<QMenu>();
    const Target target{path_, board_, services_};
    menu->addAction(QStringLiteral("Open"), [target] { target.open(); });
    menu->addAction(QStringLiteral("Reveal in File Manager"), [target] { target.reveal(); });
    ShelfController* shelf = services_.shelf;
    if (auto pinned = pin()) {
        std::weak_ptr<ShelfController> weak = shelf ? shelf->weak_from_this() : std::weak_ptr<ShelfController>();
        menu->addAction(QStringLiteral("Remove from Shelf"), [weak, pinned = *pinned] {
            if (auto owner = weak.lock()) owner->unpin(pinned);
        });
    } else if (shelf) {
        std::weak_ptr<ShelfController> weak = shelf->weak_from_this();
        menu->addAction(QStringLiteral("Pin to Shelf"), [weak, path = path_] {
            if (auto owner = weak.lock()) owner->pin({path});
        });
    }
    if (auto board = board_.lock()) {
        const auto& cards = board->document().itemByPath();
        if (auto found = cards.find(path_); found != cards.end()) {
            menu->addAction(QStringLiteral("Show on Board"), [target, card = found->second] { target.showOnBoard(card); });
        }
    }
    return menu;
}

std::unique_ptr<QMimeData> ShelfGridItem::dragData() const {
    auto data = std::make_unique<QMimeData>();
    if (!path_.empty() && path_.front() == '/') data->setUrls({QUrl::fromLocalFile(decoded(path_))});
    return data;
}

void ShelfGridItem::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    thumbnail_->load();
}

void ShelfGridItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = thumbnailRect();
    QPainterPath shape;
    shape.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    painter.save();
    painter.setClipPath(shape);
    thumbnail_->paint(painter, frame, palette());
    painter.restore();
    // A 1-point line inside the shape.
    painter.setPen(QPen(outlineColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);
    const QFont font = nameFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(ShelfLook::secondary(palette()));
    const QRectF text = nameRect();
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     metrics.elidedText(name(), Qt::ElideMiddle, text.width()));
}

void ShelfGridItem::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressedAt_ = event->position().toPoint();
    event->accept();
}

void ShelfGridItem::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_ || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    pressedAt_.reset();
    startDrag();  // the tile may be gone afterwards
}

void ShelfGridItem::mouseReleaseEvent(QMouseEvent* event) {
    // A single click does nothing.
    pressedAt_.reset();
    event->accept();
}

void ShelfGridItem::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressedAt_.reset();
    Target{path_, board_, services_}.open();
}

// The drag belongs to the window: a redraw while it runs (a drop on the Shelf
// pins the file) may replace this tile, and the drag must outlive it.
void ShelfGridItem::startDrag() {
    QPointer<QDrag> drag = new QDrag(window());
    drag->setMimeData(dragData().release());
    drag->exec(Qt::CopyAction);
    if (drag) drag->deleteLater();
}

void ShelfGridItem::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu = makeMenu();
    // The entries hold what they need: the tile may go while the menu is open.
    menu->exec(event->globalPos());
}

}  // namespace tesselwick
