#include "Shelf/ShelfView.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include "Model/AppModel.h"
#include "Shelf/Model/ShelfController.h"
#include "Shelf/Model/ShelfTexts.h"
#include "Shelf/ShelfContent.h"
#include "Shelf/ShelfLook.h"

namespace tesselwick {

namespace {

// The accent border over everything while a drop would land; it never takes the pointer.
class DropHighlight final : public QWidget {
public:
    explicit DropHighlight(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double inset = ShelfView::kDropBorder / 2;
        painter.setPen(QPen(ShelfLook::accent(palette()), ShelfView::kDropBorder));
        painter.setBrush(Qt::NoBrush);
        const double radius = ShelfView::kCornerRadius - inset;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
    }
};

}  // namespace

ShelfView::ShelfView(const ShelfViewServices& services, QWidget* parent) : QWidget(parent), services_(services) {
    setAcceptDrops(true);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    noBoard_ = new QLabel(this);
    noBoard_->setTextFormat(Qt::PlainText);
    noBoard_->setText(QString::fromUtf8(ShelfTexts::kNoBoard));
    noBoard_->setAlignment(Qt::AlignCenter);
    noBoard_->setWordWrap(true);
    noBoard_->setFont(ShelfLook::font(*this, kNoBoardTextSize));
    ShelfLook::setSecondaryText(*noBoard_, palette());
    layout->addWidget(noBoard_);
    highlight_ = new DropHighlight(this);

    std::weak_ptr<ShelfView*> weak = self_;
    shelfObservation_ = services_.shelf->observeChanges([weak] {
        if (auto self = weak.lock()) (*self)->scheduleRebuild();
    });
    rebuild();
}

ShelfView::~ShelfView() = default;

// The model comes after the Shelf at launch and goes before it at the end;
// each rebuild looks for the one there is now.
void ShelfView::observeModel() {
    AppModel* model = services_.model ? services_.model() : nullptr;
    if (model == observedModel_) return;
    observedModel_ = model;
    modelObservation_ = Observation();
    if (!model) return;
    std::weak_ptr<ShelfView*> weak = self_;
    modelObservation_ = model->current.observe([weak](const std::shared_ptr<BoardController>&) {
        if (auto self = weak.lock()) (*self)->scheduleRebuild();
    });
}

void ShelfView::scheduleRebuild() { rebuildTask_.request(); }

void ShelfView::rebuild() {
    rebuildTask_.markDone();
    observeModel();
    std::shared_ptr<BoardController> board = observedModel_ ? observedModel_->current.get() : nullptr;
    if (board && content_) {
        content_->setBoard(board);
    } else if (board) {
        // A new content for each board opened after none: empty query, the list.
        content_ = new ShelfContent(services_, board, this);
        layout()->addWidget(content_);
        content_->show();
    } else if (content_) {
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
    noBoard_->setVisible(!content_);
    highlight_->raise();
}

void ShelfView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, ShelfLook::withAlpha(palette().color(QPalette::Window), kBackgroundOpacity));
}

void ShelfView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) ShelfLook::setSecondaryText(*noBoard_, palette());
}

void ShelfView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    highlight_->setGeometry(rect());
}

void ShelfView::setDropTargeted(bool targeted) {
    dropTargeted_ = targeted;
    highlight_->setGeometry(rect());
    highlight_->setVisible(targeted);
    highlight_->raise();
}

void ShelfView::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropTargeted(true);
}

void ShelfView::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void ShelfView::dragLeaveEvent(QDragLeaveEvent* event) {
    QWidget::dragLeaveEvent(event);
    setDropTargeted(false);
}

// Each local file pinned by its own call on the loop, in the drop's order,
// so the last one stands first among the pins. Other URLs are skipped: only
// files on this computer can be pinned.
void ShelfView::dropEvent(QDropEvent* event) {
    setDropTargeted(false);
    event->acceptProposedAction();
    std::weak_ptr<ShelfController> shelf = services_.shelf->weak_from_this();
    for (const QUrl& url : event->mimeData()->urls()) {
        // A file URL naming another host is a share elsewhere, not a local file.
        const bool local = url.isLocalFile() && (url.host().isEmpty() || url.host() == QLatin1String("localhost"));
        if (!local) continue;
        const std::string path = url.path(QUrl::FullyDecoded).toStdString();
        if (!path.starts_with('/')) continue;
        services_.loop->post([shelf, path] {
            if (auto live = shelf.lock()) live->pin({path});
        });
    }
}

}  // namespace tesselwick
