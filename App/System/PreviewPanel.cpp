/*
 * Shows one file at a time in a single reused window: a picture, PDF pages, a video frame with its
 * length, text, or an icon with name and size. A controller found from the focused widget takes
 * charge, reloadData() and setCurrentIndex() pick the item, and show() builds its viewer. Helpers
 * or a worker fill the viewer in later. generation_ rises with each item, hide and close, so an
 * answer for an earlier state is dropped. When an item can't be loaded, showOther() replaces its
 * viewer.
 */
#include "System/PreviewPanel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <filesystem>

#include "Foundation/Numeric.h"
#include "Platform/TypeIdentifiers.h"
#include "System/MediaHelperPool.h"
#include "System/PixelImageQt.h"
#include "System/VideoFrames.h"

namespace tesselwick {

namespace {

// Where a widget names the controller that drives the panel for it.
constexpr const char* kControllerProperty = "previewPanelController";

// Null until the first shared(); existing() lets a caller check for the panel without building it.
PreviewPanel* sharedPanel = nullptr;

constexpr int kIconSize = 128;
constexpr QSize kDefaultSize{720, 540};
constexpr double kFrameTime = 1;

QString fileName(const std::string& path) {
    return QString::fromStdString(std::filesystem::path(path).filename().string());
}

QLabel* centredLabel() {
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPixmap pixmap(const PixelImagePointer& image, qreal ratio) {
    QPixmap result = QPixmap::fromImage(qImage(image));
    // Pictures are asked for in device pixels: one 1440 wide at ratio 2 is drawn 720 wide.
    result.setDevicePixelRatio(ratio);
    return result;
}

}  // namespace

PreviewPanel& PreviewPanel::shared() {
    if (!sharedPanel) sharedPanel = new PreviewPanel;
    return *sharedPanel;
}

PreviewPanel* PreviewPanel::existing() { return sharedPanel; }

// A dialog rather than a tool window: plain window managers give tool windows no title bar.
PreviewPanel::PreviewPanel() : QWidget(nullptr, Qt::Dialog) {
    // Closing must only hide the window, since sharedPanel keeps pointing to it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    resize(kDefaultSize);
}

// Decides by extension alone, without opening the file. The first match wins, and desktop entries
// are settled before the type lookup, so they are shown as text.
PreviewPanel::Viewer PreviewPanel::viewerFor(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    if (extension == "desktop") return Viewer::text;
    const ContentType& type = TypeIdentifiers::forFile(extension);
    if (type.conforms("public.image")) return Viewer::image;
    if (type.conforms("com.adobe.pdf")) return Viewer::pdf;
    if (type.conforms("public.movie")) return Viewer::video;
    if (type.conforms("public.text")) return Viewer::text;
    return Viewer::other;
}

// Returns at most `limit` bytes, or nullopt if the path can't be opened or is not a regular file.
// An empty file, or a limit of 0 or less, gives an empty string.
std::optional<std::string> PreviewPanel::readText(const std::string& path, std::int64_t limit) {
    // Non-blocking, so a FIFO or device under a file's name cannot hang the reader.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> text;
    // Checked on the open descriptor, so the answer is about the very file that is read, even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(limit, 0)), '\0');
        std::size_t filled = 0;
        while (filled < bytes.size()) {
            ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
            if (got < 0 && errno == EINTR) continue;
            // Zero is the end of the file. An error also stops here and keeps the bytes read so
            // far.
            if (got <= 0) break;
            filled += static_cast<std::size_t>(got);
        }
        bytes.resize(filled);
        text = std::move(bytes);
    }
    ::close(fd);
    return text;
}

void PreviewPanel::makeKeyAndOrderFront(PreviewPanelController* fallback) {
    PreviewPanelController* found = nullptr;
    // The nearest widget with a controller wins, from the focus outwards. This comes before
    // activateWindow(), which moves the focus to the panel.
    for (QWidget* widget = QApplication::focusWidget(); widget && !found; widget = widget->parentWidget())
        found = controllerOf(*widget);
    if (!found) found = fallback;
    // The controller already in charge is not begun a second time, and one that declines leaves
    // the present one in place.
    if (found && found != controller_ && found->acceptsPreviewPanelControl(*this)) takeController(found);
    const bool wasVisible = isVisible();
    // Ends a running growth first, so the steps below work with the final geometry.
    settle();
    if (!wasVisible) placeOver(hostWindow());
    index_ = 0;
    reloadData();
    QRect source;
    // Asked after reloadData(), which sets item_, and only when the panel is opening.
    if (delegate_ && !wasVisible) source = delegate_->sourceFrameOnScreen(*this, item_);
    QWidget::show();
    raise();
    activateWindow();
    // Comes last because the present geometry, already placed, becomes the end of the growth.
    if (!wasVisible) growFrom(source);
}

void PreviewPanel::setController(QWidget& widget, PreviewPanelController* controller) {
    // The widget keeps a bare pointer and does not own the controller. A null controller stores an
    // invalid QVariant, which removes the property.
    widget.setProperty(kControllerProperty, controller ? QVariant::fromValue(static_cast<void*>(controller)) : QVariant());
}

PreviewPanelController* PreviewPanel::controllerOf(const QWidget& widget) {
    // A widget without the property gives null. The cast matches the void* stored by
    // setController().
    return static_cast<PreviewPanelController*>(widget.property(kControllerProperty).value<void*>());
}

void PreviewPanel::takeController(PreviewPanelController* controller) {
    if (controller_) controller_->endPreviewPanelControl(*this);
    // Cleared between the two calls, so the new controller never works with the old one's data
    // source or delegate.
    dataSource_ = nullptr;
    delegate_ = nullptr;
    controller_ = controller;
    if (controller_) controller_->beginPreviewPanelControl(*this);
}

// For a controller that is going away: it is dropped without a call to endPreviewPanelControl(),
// and the pointers are cleared before the panel hides. A controller not in charge changes nothing.
void PreviewPanel::forget(PreviewPanelController* controller) {
    if (controller_ != controller) return;
    controller_ = nullptr;
    dataSource_ = nullptr;
    delegate_ = nullptr;
    if (isVisible()) orderOut();
}

void PreviewPanel::orderOut() {
    // Settling first keeps a half-grown size from being the one the panel opens with next time.
    settle();
    hide();
    ++generation_;
}

void PreviewPanel::reloadData() {
    const int count = dataSource_ ? dataSource_->numberOfPreviewItems(*this) : 0;
    // Keeps the position when items vanish: index 4 with 3 items left becomes 2. With no items it
    // is 0 and the panel is shown empty.
    if (index_ >= count) index_ = std::max(count - 1, 0);
    show(count > 0 ? dataSource_->previewItem(*this, index_) : std::nullopt);
}

void PreviewPanel::setCurrentIndex(int index) {
    const int count = dataSource_ ? dataSource_->numberOfPreviewItems(*this) : 0;
    // Out of range is ignored, so the arrow keys stop at both ends instead of wrapping.
    if (index < 0 || index >= count) return;
    index_ = index;
    show(dataSource_->previewItem(*this, index_));
}

void PreviewPanel::keyPressEvent(QKeyEvent* event) {
    // The delegate comes first and may take over even Escape and the arrows.
    if (delegate_ && delegate_->handle(*this, *event)) {
        event->accept();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Escape:
            orderOut();
            break;
        case Qt::Key_Left:
            setCurrentIndex(index_ - 1);
            break;
        case Qt::Key_Right:
            setCurrentIndex(index_ + 1);
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

// A viewer with the focus sees keys only after the delegate: the text view
// would take Space to scroll.
bool PreviewPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && delegate_ && delegate_->handle(*this, *static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void PreviewPanel::closeEvent(QCloseEvent* event) {
    // Closing by the window's own button bypasses orderOut(), so late answers are cut off here
    // too.
    ++generation_;
    QWidget::closeEvent(event);
}

// Takes over the widget: the layout makes it a child of the panel, and the next call disposes of
// it.
void PreviewPanel::setContent(QWidget* widget) {
    if (content_) {
        // Out of the layout now; deleted once control is back in the event loop.
        layout_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = widget;
    widget->installEventFilter(this);
    layout_->addWidget(widget);
}

// While the panel grows its size is only a passing one, so the size it is heading for is used.
QSize PreviewPanel::restingSize() const { return isGrowing() ? growth_->endValue().toRect().size() : size(); }

bool PreviewPanel::isGrowing() const { return growth_ && growth_->state() == QAbstractAnimation::Running; }

int PreviewPanel::pixelBox() const {
    const QSize size = restingSize();
    // The longer side in device pixels: 720 by 540 at ratio 2 gives 1440.
    return static_cast<int>(std::max(size.width(), size.height()) * devicePixelRatioF());
}

void PreviewPanel::show(const std::optional<std::string>& path) {
    // Raised before anything is built, so answers still on their way for the previous item no
    // longer match.
    ++generation_;
    requestedPages_.clear();
    item_ = path;
    if (!path) {
        viewer_ = Viewer::none;
        setWindowTitle(QString());
        setContent(centredLabel());
        return;
    }
    setWindowTitle(fileName(*path));
    // Without a helper only text keeps its own viewer; the rest fall back to the icon view.
    viewer_ = services_.helper || viewerFor(*path) == Viewer::text ? viewerFor(*path) : Viewer::other;
    switch (viewer_) {
        case Viewer::image:
            showImage(*path);
            break;
        case Viewer::pdf:
            showPDF(*path);
            break;
        case Viewer::video:
            showVideo(*path);
            break;
        case Viewer::text:
            showText(*path);
            break;
        case Viewer::none:
        case Viewer::other:
            showOther(*path);
            break;
    }
}

// Does not raise generation_. The viewers fall back to this only when no other answer for the item
// is pending.
void PreviewPanel::showOther(const std::string& path) {
    viewer_ = Viewer::other;
    const QString name = fileName(path);
    // By name only: the file is not read.
    QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    auto* image = centredLabel();
    image->setPixmap(icon.pixmap(kIconSize));
    auto* title = centredLabel();
    title->setText(name);
    // With an error code the size query does not throw; a file that can't be measured just leaves
    // the label blank.
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    auto* detail = centredLabel();
    if (!error) detail->setText(QLocale().formattedDataSize(static_cast<qint64>(size)));
    column->addStretch();
    for (QLabel* label : {image, title, detail}) column->addWidget(label);
    column->addStretch();
    setContent(box);
}

// Needs services_.helper, which show() makes sure of before it picks a viewer that asks. `use`
// runs only if the panel still exists and still shows the state it was asked for.
void PreviewPanel::ask(MediaRequest request, std::function<void(PreviewPanel&, const MediaAnswer&)> use) {
    QPointer<PreviewPanel> panel(this);
    const std::uint64_t generation = generation_;
    services_.helper->submit(std::move(request), [panel, generation, use = std::move(use)](MediaAnswer answer) {
        if (panel && panel->generation_ == generation) use(*panel, answer);
    });
}

void PreviewPanel::showImage(const std::string& path) {
    // The label goes in before the request, because the answer writes to content_. A matching
    // generation means content_ is still this label, which makes the cast below valid.
    setContent(centredLabel());
    ask(MediaRequest(0, MediaRequestKind::thumbnail, path, pixelBox()), [path](PreviewPanel& panel, const MediaAnswer& answer) {
        if (answer.status != MediaAnswerStatus::image || !answer.image) return panel.showOther(path);
        static_cast<QLabel*>(panel.content_)->setPixmap(pixmap(answer.image, panel.devicePixelRatioF()));
    });
}

void PreviewPanel::showPDF(const std::string& path) {
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    auto* pages = new QWidget;
    auto* column = new QVBoxLayout(pages);
    column->setSpacing(kPageGap);
    area->setWidget(pages);
    setContent(area);
    // The page count first, then each page once it scrolls into view.
    ask(MediaRequest(0, MediaRequestKind::pdfText, path), [path](PreviewPanel& panel, const MediaAnswer& answer) {
        // For this request `seconds` carries the page count. A longer document shows just its
        // first kMaxPages pages.
        const int count = std::clamp(clampToInt(answer.seconds), 0, kMaxPages);
        if (answer.status != MediaAnswerStatus::texts || count < 1) return panel.showOther(path);
        auto* area = static_cast<QScrollArea*>(panel.content_);
        auto* column = static_cast<QVBoxLayout*>(area->widget()->layout());
        const int side = std::max(panel.restingSize().width() - 2 * kPageGap, 1);
        for (int page = 0; page < count; ++page) {
            QLabel* label = centredLabel();
            // Placeholders about as tall as the page is wide. Empty labels would be so low that
            // many pages counted as visible and were requested at once.
            label->setMinimumHeight(side);
            column->addWidget(label);
        }
        // With the scroll area as context the connection ends with it, so this path is not used
        // once the area is deleted.
        QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, area,
                         [&panel, path] { panel.requestVisiblePages(path); });
        area->widget()->adjustSize();
        panel.requestVisiblePages(path);
    });
}

std::vector<int> PreviewPanel::visiblePages() const {
    std::vector<int> pages;
    auto* area = qobject_cast<QScrollArea*>(content_);
    if (viewer_ != Viewer::pdf || !area || !area->widget()) return pages;
    // The visible strip in the page widget's own coordinates: scrolled to 700 with a viewport 540
    // high, it covers 700 to 1239.
    const QRect shown(QPoint(0, area->verticalScrollBar()->value()), area->viewport()->size());
    const QList<QLabel*> labels = area->widget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    // The labels come back in the order they were added, so the index is the page number, counted
    // from 0.
    for (int page = 0; page < labels.size(); ++page)
        if (labels[page]->geometry().intersects(shown)) pages.push_back(page);
    return pages;
}

void PreviewPanel::requestVisiblePages(const std::string& path) {
    // Geometry now, not at the next turn of the event loop.
    layout_->activate();
    if (auto* area = qobject_cast<QScrollArea*>(content_); area && area->widget()) area->widget()->layout()->activate();
    for (int page : visiblePages()) {
        // Scrolling calls this again and again; a page is asked for once per item, even if its
        // answer fails.
        if (!requestedPages_.insert(page).second) continue;
        MediaRequest request(0, MediaRequestKind::pdfPage, path, pixelBox(), page);
        ask(std::move(request), [page](PreviewPanel& panel, const MediaAnswer& answer) {
            auto* area = qobject_cast<QScrollArea*>(panel.content_);
            if (!area || answer.status != MediaAnswerStatus::image || !answer.image) return;
            const QList<QLabel*> labels = area->widget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
            if (page >= labels.size()) return;
            // The placeholder height goes, so the label can take the height of its picture.
            labels[page]->setMinimumHeight(0);
            labels[page]->setPixmap(pixmap(answer.image, panel.devicePixelRatioF()));
        });
    }
}

void PreviewPanel::showVideo(const std::string& path) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    auto* frame = centredLabel();
    auto* duration = centredLabel();
    column->addWidget(frame, 1);
    column->addWidget(duration);
    setContent(box);
    ask(MediaRequest(0, MediaRequestKind::duration, path), [path](PreviewPanel& panel, const MediaAnswer& answer) {
        if (answer.status != MediaAnswerStatus::duration) return panel.showOther(path);
        const double seconds = answer.seconds;
        // In the order they were added: 0 is the frame, 1 the duration.
        auto labels = panel.content_->findChildren<QLabel*>();
        labels.at(1)->setText(QString::fromStdString(VideoFrames::timeText(seconds)));
        // A 10 second video gives its frame at 1 second, one of 0.6 seconds at 0.3, so the time
        // stays inside a short video.
        const double at = std::min(kFrameTime, seconds / 2);
        panel.ask(MediaRequest(0, MediaRequestKind::frame, path, panel.pixelBox(), at),
                  [path](PreviewPanel& panel, const MediaAnswer& answer) {
                      if (answer.status != MediaAnswerStatus::image || !answer.image) return panel.showOther(path);
                      panel.content_->findChildren<QLabel*>().at(0)->setPixmap(
                          pixmap(answer.image, panel.devicePixelRatioF()));
                  });
    });
}

void PreviewPanel::showText(const std::string& path) {
    auto* editor = new QPlainTextEdit;
    editor->setReadOnly(true);
    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setContent(editor);
    // Without workers or a loop the file is read right here, and the window waits for it.
    if (!services_.workers || !services_.loop) {
        if (auto text = readText(path, kTextLimit)) editor->setPlainText(QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())));
        else showOther(path);
        return;
    }
    QPointer<PreviewPanel> panel(this);
    const std::uint64_t generation = generation_;
    // Held weakly, so a read that ends after the loop is gone drops its text instead of keeping
    // the loop alive.
    std::weak_ptr<MainLoop> loop = services_.loop;
    services_.workers->run(Workers::Priority::userInitiated, [panel, generation, loop, path] {
        auto text = readText(path, kTextLimit);
        auto main = loop.lock();
        if (!main) return;
        // The worker only carries the panel pointer along; it is checked and used back on the main
        // loop, where the widget may be touched.
        main->post([panel, generation, path, text = std::move(text)] {
            if (!panel || panel->generation_ != generation) return;
            if (!text) return panel->showOther(path);
            static_cast<QPlainTextEdit*>(panel->content_)
                ->setPlainText(QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())));
        });
    });
}

void PreviewPanel::growFrom(const QRect& source) {
    grewFrom_ = source;
    const bool still = services_.reduceMotion && services_.reduceMotion();
    // With no source frame, or with reduced motion, the panel simply stays where it was placed.
    if (source.isEmpty() || still) {
        grewFrom_ = QRect();
        return;
    }
    growth_ = new QPropertyAnimation(this, "geometry", this);
    growth_->setDuration(static_cast<int>(kGrowDuration * 1000));
    growth_->setStartValue(source);
    growth_->setEndValue(geometry());
    growth_->start(QAbstractAnimation::DeleteWhenStopped);
}

void PreviewPanel::settle() {
    if (!isGrowing()) return;
    // Read before stop(), which gives the animation up for deletion.
    const QRect end = growth_->endValue().toRect();
    growth_->stop();
    setGeometry(end);
}

QWidget* PreviewPanel::hostWindow() const {
    if (QWidget* widget = controller_ ? controller_->previewPanelWidget() : nullptr) return widget->window();
    QWidget* active = QApplication::activeWindow();
    // The panel can be the active window itself and can't be its own host. Null makes placeOver()
    // leave the position alone.
    return active != this ? active : nullptr;
}

void PreviewPanel::placeOver(QWidget* window) {
    if (!window || window == this) return;
    // The window manager keeps a transient dialog above its window and on its desktop.
    if (QWindow* host = window->windowHandle()) {
        // Forces the native window into being; windowHandle() may be null before that.
        winId();
        windowHandle()->setTransientParent(host);
    }
    QScreen* screen = window->screen();
    if (screen) setScreen(screen);
    QRect frame(QPoint(), frameGeometry().size());
    frame.moveCenter(window->frameGeometry().center());
    if (screen) {
        const QRect room = screen->availableGeometry();
        // QRect::right() is left + width - 1, hence the + 1: in a room from 0 to 1919 a frame 720
        // wide may start at 0 to 1200. The max() keeps the upper bound from falling below the
        // lower one when the frame is wider than the room, as std::clamp requires; it then starts
        // at the left edge.
        frame.moveLeft(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() - frame.width() + 1)));
        frame.moveTop(std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() - frame.height() + 1)));
    }
    move(frame.topLeft());
}

}  // namespace tesselwick
