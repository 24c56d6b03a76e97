#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Canvas/Balls/BallLayer.h"
#include "Canvas/CanvasView.h"
#include "Canvas/QuietTransaction.h"
#include "System/PixelImageQt.h"
#include "System/SymbolIcons.h"
#include "Canvas/Wheel/WheelFade.h"
#include "Canvas/Wheel/WheelTexts.h"
#include "Layout/WheelPlacement.h"

namespace tesselwick {

// The canvas's own wheel behind the pointer handlers' port.
class CanvasView::WheelHost final : public ActionWheelPort {
public:
    explicit WheelHost(CanvasView& view) : view_(&view) {}

    bool open(const IDSet& ids, Point at, bool tools, Point grabbedAt) override {
        return view_ && view_->presentWheel(ids, at, tools, grabbedAt);
    }
    void track(Point at) override {
        if (view_ && view_->fileWheel) view_->fileWheel->track(view_->fileWheel->mapFrom(view_, QPointF(at.x, at.y)));
    }
    void placeGhost(Point at) override {
        if (view_) view_->placeWheelGhost(at);
    }
    std::function<void()> takeHoveredAction() override {
        if (!view_ || !view_->fileWheel) return nullptr;
        const WheelDialView& dial = *view_->fileWheel->dial;
        if (!dial.hasHoveredItem()) return nullptr;
        return dial.items[static_cast<std::size_t>(*dial.hovered)].perform;
    }
    void close() override {
        if (view_) view_->dismissWheel();
    }

private:
    QPointer<CanvasView> view_;
};

namespace {

constexpr Size kWheelSize{FileWheelView::kWidth, FileWheelView::kHeight};
constexpr double kWheelGap = 12;
constexpr double kAreaInset = 8;
constexpr double kGhostOffset = 8;

std::string fileName(const CanvasItem& file) {
    return file.path ? std::filesystem::path(*file.path).filename().string() : std::string();
}

double frameAspect(const Rect& frame) { return frame.width() / std::max(frame.height(), 1.0); }

}  // namespace

std::shared_ptr<ActionWheelPort> CanvasView::makeWheelHost() { return std::make_shared<WheelHost>(*this); }

bool CanvasView::presentWheel(const IDSet& ids, Point at, bool tools, Point grabbedAt) {
    auto board = controller.lock();
    if (!board || board->toolJob.get()) return false;
    const BoardDocument& document = board->document();
    std::vector<CanvasItem> regions;
    for (const UUID& id : document.topLevel(ids))
        if (const CanvasItem* item = document.find(id); item && item->kind == ItemKind::region) regions.push_back(*item);
    if (regions.size() >= 2) return false;
    IDSet fileIDs;
    for (const UUID& id : ids)
        if (const CanvasItem* item = document.find(id); item && item->kind == ItemKind::file) fileIDs.insert(id);
    for (const CanvasItem& region : regions)
        for (const UUID& id : document.descendants(region.id))
            if (const CanvasItem* item = document.find(id); item && item->kind == ItemKind::file) fileIDs.insert(id);
    std::vector<CanvasItem> files;
    for (const UUID& id : fileIDs)
        if (const CanvasItem* item = document.find(id); item->path) files.push_back(*item);
    std::stable_sort(files.begin(), files.end(), BoardDocument::readsBefore);
    if (regions.empty() && files.empty()) return false;
    const std::optional<CanvasItem> group = regions.empty() ? std::nullopt : std::optional(regions.front());

    QImage bitmap = group ? groupPreview(*group, files) : QImage();
    if (bitmap.isNull() && !files.empty()) bitmap = wheelCardImage(files.front());
    const QImage thumbnail = bitmap.isNull() ? SymbolIcons::image("square.dashed", 108) : bitmap;
    const std::string count = WheelTexts::count(files.size());
    QPointer<CanvasView> self(this);
    FileWheelView* view = nullptr;
    if (group) {
        const std::string name = group->text && !group->text->empty() ? *group->text : std::string(WheelTexts::untitled);
        const std::string hint(WheelTexts::groupHint);
        view = new FileWheelView(thumbnail, name + " · " + count, {hint, hint},
                                 [self, region = *group, files](bool) {
                                     return self ? self->groupItems(region, files) : std::vector<WheelItem>{};
                                 },
                                 this);
    } else {
        view = new FileWheelView(thumbnail, files.size() == 1 ? fileName(files.front()) : count,
                                 {std::string(WheelTexts::formatsHint), std::string(WheelTexts::toolsHint)},
                                 [self, files](bool alternate) {
                                     return self ? self->conversionItems(files, alternate) : std::vector<WheelItem>{};
                                 },
                                 this);
    }
    view->hide();
    if (services_.workspace) {
        std::weak_ptr<Workspace> workspace = services_.workspace;
        view->dial->increaseContrast = [workspace] {
            auto system = workspace.lock();
            return system && system->increaseContrast();
        };
    }
    view->setAlternate(tools);
    if (view->dial->items.empty()) {
        delete view;
        return false;
    }
    board->cancelGesture();
    gridDrag.reset();

    const Rect frame = WheelPlacement::frame(kWheelSize, wheelAnchor(ids, grabbedAt), at, wheelArea(), kWheelGap);
    view->setGeometry(static_cast<int>(std::lround(frame.minX())), static_cast<int>(std::lround(frame.minY())),
                      FileWheelView::kWidth, FileWheelView::kHeight);
    view->show();
    view->raise();
    showWheelGhost(thumbnail, frameAspect(group ? group->frame : files.front().frame), at);
    fadeWidget(*view, 0, 1, reduceMotion() ? 0 : kWheelFadeIn, services_.loop);
    fileWheel = view;
    view->track(view->mapFrom(this, QPointF(at.x, at.y)));
    return true;
}

void CanvasView::dismissWheel() {
    if (!fileWheel) return;
    QPointer<FileWheelView> closing = fileWheel;
    fileWheel = nullptr;
    if (wheelGhost) {
        wheelGhost->removeFromSuperlayer();
        wheelGhost = nullptr;
    }
    fadeWidget(*closing, 1, 0, reduceMotion() ? 0 : kWheelFadeOut, services_.loop, [closing] { delete closing.data(); });
}

Rect CanvasView::wheelAnchor(const IDSet& ids, std::optional<Point> grabbedAt) const {
    auto board = controller.lock();
    if (!board) return Rect();
    const BoardDocument& document = board->document();
    auto hitRect = [&](const CanvasItem& item, const TitleSpace& space) {
        if (item.kind != ItemKind::region) return item.frame;
        return item.frame.united(ItemLayer::headerRect(item, camera.zoom, space));
    };
    std::vector<std::pair<const CanvasItem*, Rect>> hits;
    for (const UUID& id : ids) {
        const CanvasItem* item = document.find(id);
        if (!item) continue;
        auto live = layersByID.find(id);
        const TitleSpace space = live != layersByID.end() ? live->second->titleSpace : titleSpace(*item);
        hits.emplace_back(item, hitRect(*item, space));
    }
    std::optional<Rect> anchor;
    if (grabbedAt) {
        const CanvasItem* smallest = nullptr;
        double smallestArea = 0;
        for (const auto& [item, rect] : hits) {
            const double area = rect.width() * rect.height();
            if (rect.contains(*grabbedAt) && (!smallest || area < smallestArea)) {
                smallest = item;
                smallestArea = area;
            }
        }
        if (smallest) anchor = hitRect(*smallest, currentTitleSpace(*smallest));
    }
    if (!anchor) {
        std::vector<Rect> rects;
        for (const auto& hit : hits) rects.push_back(hit.second);
        anchor = Rect::unionOf(rects);
    }
    return anchor ? camera.toView(*anchor) : Rect();
}

Rect CanvasView::wheelArea() const {
    const QRectF visible(rect());
    QRectF area = visible.intersected(visible.marginsRemoved(QMarginsF(safeAreaInsets_)));
    QScreen* screen = window()->windowHandle() ? window()->windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        const QRectF mapped(QPointF(mapFromGlobal(available.topLeft())), QSizeF(available.size()));
        area = area.intersected(mapped);
    }
    if (area.isEmpty() || area.width() < 100) area = visible;
    area = area.adjusted(kAreaInset, kAreaInset, -kAreaInset, -kAreaInset);
    return Rect(area.x(), area.y(), area.width(), area.height());
}

void CanvasView::showWheelGhost(const QImage& image, double aspect, Point at) {
    const double width = aspect >= 1 ? 120 : 120 * std::max(aspect, 0.5);
    const double height = width / std::max(aspect, 0.3);
    QuietTransaction quiet;
    if (wheelGhost) wheelGhost->removeFromSuperlayer();
    Layer::Ref ghost = Layer::make();
    ghost->setActions(BallLayer::noActions());
    ghost->setBounds(Rect(0, 0, width, height));
    ghost->setContents(image);
    ghost->setContentsGravity(ContentsGravity::resizeAspectFill);
    ghost->setMasksToBounds(true);
    ghost->setCornerRadius(8);
    ghost->setBorderWidth(1);
    ghost->setBorderColor(LayerColor::rgb(1, 1, 1, 0.6));
    ghost->setOpacity(0.92);
    ghost->setZPosition(10'000'000);
    rootLayer()->addSublayer(ghost);
    wheelGhost = ghost;
    placeWheelGhost(at);
}

void CanvasView::placeWheelGhost(Point at) {
    if (!wheelGhost) return;
    QuietTransaction quiet;
    const Rect bounds = wheelGhost->bounds();
    wheelGhost->setPosition(
        {at.x - bounds.width() / 2 + kGhostOffset, at.y - bounds.height() / 2 + kGhostOffset});
}

QImage CanvasView::wheelCardImage(const CanvasItem& file) const {
    if (auto live = layersByID.find(file.id); live != layersByID.end()) {
        QImage shown = qImage(live->second->currentImage());
        if (!shown.isNull()) return shown;
    }
    if (!file.path || !services_.thumbnails) return QImage();
    return qImage(services_.thumbnails->icon(*file.path));
}

QImage CanvasView::groupPreview(const CanvasItem& group, const std::vector<CanvasItem>& files) const {
    const double a = group.frame.height() > 1 ? group.frame.width() / group.frame.height() : group.frame.width();
    const double width = 180;
    const double height = 180 / std::max(a, 0.3);
    const double scale = std::max(devicePixelRatioF(), 1.0);
    QImage image(std::max(1, static_cast<int>(std::ceil(width * scale))),
                 std::max(1, static_cast<int>(std::ceil(height * scale))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const RGBColor rgb = canvasColorRGB(group.color.value_or(CanvasColor::blue));
    auto colour = [&](double alpha) {
        return QColor::fromRgbF(static_cast<float>(rgb.red), static_cast<float>(rgb.green),
                                static_cast<float>(rgb.blue), static_cast<float>(alpha));
    };
    QPainterPath background;
    background.addRoundedRect(QRectF(0, 0, width, height).adjusted(2, 2, -2, -2), 10, 10);
    painter.fillPath(background, colour(0.22));
    painter.strokePath(background, QPen(colour(0.95), 3));

    const int tiles = static_cast<int>(std::min<std::size_t>(files.size(), 6));
    if (tiles == 0) {
        const QRectF box =
            QRectF(0, 0, width, height).adjusted(width * 0.3, height * 0.25, -width * 0.3, -height * 0.25);
        const QImage symbol = SymbolIcons::image("square.stack.3d.up",
                                                 static_cast<int>(std::ceil(std::min(box.width(), box.height()) * scale)));
        if (!symbol.isNull()) painter.drawImage(box, symbol);
        return image;
    }
    const int columns = std::clamp(tiles, 1, 3);
    const int rows = std::max(1, (tiles + columns - 1) / columns);
    const double cellWidth = (width - 24) / columns;
    const double cellHeight = (height - 24) / rows;
    for (int i = 0; i < tiles; ++i) {
        const QRectF cell =
            QRectF(12 + (i % columns) * cellWidth, 12 + (i / columns) * cellHeight, cellWidth, cellHeight)
                .adjusted(3, 3, -3, -3);
        const QImage picture = wheelCardImage(files[static_cast<std::size_t>(i)]);
        if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) continue;
        const double ratio = std::min(cell.width() / picture.width(), cell.height() / picture.height());
        const QSizeF drawn(picture.width() * ratio, picture.height() * ratio);
        painter.drawImage(QRectF(cell.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), picture);
    }
    return image;
}

void CanvasView::flagsChanged(Qt::KeyboardModifiers modifiers, Point location) {
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    if (std::holds_alternative<Drag::Wheel>(drag)) {
        if (!shift) {
            closeWheel();
            drag = Drag::None{};
            return;
        }
        if (fileWheel) {
            fileWheel->setAlternate(alt);
            fileWheel->track(fileWheel->mapFrom(this, QPointF(location.x, location.y)));
        }
        return;
    }
    if (auto* moving = std::get_if<Drag::Moving>(&drag); moving && moving->began && shift) {
        const Drag::Moving move = *moving;
        openWheel(move.ids, location, alt, move.startWorld);
    }
}

bool CanvasView::modifierKeyEvent(const QKeyEvent& event) {
    const bool shiftKey = event.key() == Qt::Key_Shift;
    const bool altKey = event.key() == Qt::Key_Alt;
    if (!shiftKey && !altKey) return false;
    // A modifier's own press or release may not show in the event's flags yet.
    const bool down = event.type() == QEvent::KeyPress;
    Qt::KeyboardModifiers modifiers = event.modifiers();
    modifiers.setFlag(shiftKey ? Qt::ShiftModifier : Qt::AltModifier, down);
    const QPointF pointer = mapFromGlobal(QPointF(QCursor::pos()));
    flagsChanged(modifiers, {pointer.x(), pointer.y()});
    return true;
}

void CanvasView::focusToolbarSearch() {
    QWidget* top = window();
    if (!top) return;
    QPointer<QLineEdit> field = top->findChild<QLineEdit*>(QStringLiteral("boardSearchField"));
    if (!field) return;
    services_.loop->post([field] {
        if (field) field->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace tesselwick
