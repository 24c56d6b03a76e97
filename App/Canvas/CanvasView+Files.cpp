/*
 * Carries local files out of the canvas as a drag and takes them in as a drop. Outgoing, the file
 * cards among the given ids become a list of URLs and a fanned icon picture in reading order.
 * Incoming, the enter, move and drop events share one test, which turns away drags started by a
 * canvas and those without local files. The drop then hands the paths to the board at the world
 * point under the pointer.
 */
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include "Canvas/CanvasView.h"
#include "Canvas/ReadingOrder.h"
#include "System/PixelImageQt.h"

namespace tesselwick {

namespace {

constexpr double kDragIconSize = 64;
constexpr double kDragFanStep = 4;

// The local files a drag or drop carries, in its order; nothing else counts.
std::vector<std::string> droppedFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

}  // namespace

// Gives null when the board is gone or no id names a file card with a path, so callers have to
// check.
std::unique_ptr<QDrag> CanvasView::fileDrag(const IDSet& ids) {
    auto board = controller_.lock();
    if (!board) return nullptr;
    std::vector<const CanvasItem*> cards;
    for (const UUID& id : ids)
        if (const CanvasItem* item = board->document().find(id); item && item->kind == ItemKind::file && item->path)
            cards.push_back(item);
    if (cards.empty()) return nullptr;
    // The ids come from a set, so this sort is what gives both the URLs and the icons their order.
    sortInReadingOrder(cards);
    QList<QUrl> urls;
    for (const CanvasItem* card : cards) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(*card->path)));
    auto data = new QMimeData;
    data->setUrls(urls);

    // The icons fan out 4 points apart, the first centred on the pointer.
    const double ratio = devicePixelRatioF();
    // Each further card adds one step: three cards need 64 + 2 * 4 = 72 points, or 144 pixels at a
    // ratio of 2. The list isn't empty here, so the unsigned subtraction can't wrap.
    const double side = kDragIconSize + kDragFanStep * static_cast<double>(cards.size() - 1);
    QPixmap pixmap(QSize(static_cast<int>(std::ceil(side * ratio)), static_cast<int>(std::ceil(side * ratio))));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is handed to the drag.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawn from last to first, so the first card's icon ends up on top. The test comes before
        // the decrement, which lets the unsigned n reach 0 without wrapping.
        for (std::size_t n = cards.size(); n-- > 0;) {
            QImage icon = services_.thumbnails ? qImage(services_.thumbnails->icon(*cards[n]->path)) : QImage();
            const double offset = kDragFanStep * static_cast<double>(n);
            if (!icon.isNull()) painter.drawImage(QRectF(offset, offset, kDragIconSize, kDragIconSize), icon);
        }
    }
    auto drag = std::make_unique<QDrag>(this);
    // The drag takes ownership of the data.
    drag->setMimeData(data);
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(static_cast<int>(kDragIconSize / 2), static_cast<int>(kDragIconSize / 2)));
    return drag;
}

void CanvasView::beginFileDrag(const IDSet& ids, Point) {
    std::unique_ptr<QDrag> drag = fileDrag(ids);
    if (!drag) return;
    // The drag runs its own event loop, in which the canvas may go (and the
    // drag with it): nothing here touches either afterwards unless it stayed.
    QPointer<QDrag> running(drag.release());
    running->exec(Qt::CopyAction | Qt::LinkAction);
    if (running) running->deleteLater();
}

// The source is null for drags from another application, and the cast then gives null too. Any
// canvas in this process counts, not just this one.
bool CanvasView::isCanvasDrag(const QDropEvent& event) { return dynamic_cast<CanvasView*>(event.source()) != nullptr; }

bool CanvasView::acceptsDrop(const QDropEvent& event) const {
    return !isCanvasDrag(event) && !droppedFiles(event.mimeData()).empty();
}

// Qt sends move and drop events only after the enter event was accepted, so it gets the same test.
void CanvasView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void CanvasView::dragMoveEvent(QDragMoveEvent* event) {
    if (acceptsDrop(*event)) {
        // Set to copy whatever action was proposed, so the source isn't told that its files were
        // moved.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CanvasView::dropEvent(QDropEvent* event) {
    auto board = controller_.lock();
    if (!board || !acceptsDrop(*event)) {
        event->ignore();
        return;
    }
    const Point world = camera().toWorld({event->position().x(), event->position().y()});
    board->addFiles(droppedFiles(event->mimeData()), world);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

}  // namespace tesselwick
