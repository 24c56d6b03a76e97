/*
 * Puts up a wheel of actions beside a group or some file cards, with a ghost of them at the
 * pointer. The way in is present, which picks the group and files, draws a picture, makes the view
 * and gives it a closure that builds the entries. While the wheel is open, track and setAlternate
 * pass the pointer and the mode on to it. A caller takes the entry's closure from hoveredAction
 * before it calls dismiss, because dismiss clears the shared fileWheel_. Entries hold the board
 * weakly and do nothing once it is gone.
 */
#include "Canvas/CanvasWheelHandler.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "Canvas/Balls/BallLayer.h"
#include "Canvas/QuietTransaction.h"
#include "Canvas/Wheel/WheelFade.h"
#include "Canvas/Wheel/WheelTexts.h"
#include "Layout/GroupSort.h"
#include "Layout/WheelPlacement.h"
#include "System/PixelImageQt.h"
#include "System/SymbolIcons.h"
#include "Tools/FileActions.h"

namespace tesselwick {

namespace {
constexpr Size kWheelSize{FileWheelView::kWidth, FileWheelView::kHeight};
constexpr double kWheelGap = 12;
constexpr double kAreaInset = 8;
constexpr double kGhostOffset = 8;

// The last component of the path; an item without a path gives an empty string.
std::string fileName(const CanvasItem& file) {
    return file.path ? std::filesystem::path(*file.path).filename().string() : std::string();
}

// The height counts as at least 1, so a flat frame cannot divide by zero: 200 by 0 gives 200.
double frameAspect(const Rect& frame) { return frame.width() / std::max(frame.height(), 1.0); }

// Menu titles take the text as written: a lone "&" is not a shortcut mark.
QString menuTitle(std::string_view text) {
    // The length is passed along because a string_view need not end in a null character. "R&D"
    // becomes "R&&D", which Qt shows as "R&D".
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).replace('&', "&&");
}

QAction* addClosure(QMenu& menu, std::string_view title, std::function<void()> handler) {
    QAction* action = menu.addAction(menuTitle(title));
    // With the menu as context object the connection ends with the menu, and the handler it owns
    // goes too.
    QObject::connect(action, &QAction::triggered, &menu, [handler = std::move(handler)] { handler(); });
    return action;
}

// A round dot of 12 points. At a scale of 1.5 the pixmap has 18 pixels a side, and the device
// pixel ratio lets the painter go on working in points.
QIcon swatch(CanvasColor color, double scale) {
    const RGBColor rgb = canvasColorRGB(color);
    QPixmap pixmap(static_cast<int>(std::ceil(12 * scale)), static_cast<int>(std::ceil(12 * scale)));
    pixmap.setDevicePixelRatio(scale);
    // A new pixmap has undefined pixels, so the corners around the dot need clearing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(static_cast<float>(rgb.red), static_cast<float>(rgb.green),
                                      static_cast<float>(rgb.blue)));
    painter.drawEllipse(QRectF(0, 0, 12, 12));
    return QIcon(pixmap);
}

std::string capitalised(std::string_view text) {
    std::string result(text);
    // The cast keeps a byte above 127 from reaching toupper as a negative number, which is
    // undefined behaviour.
    if (!result.empty()) result[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(result[0])));
    return result;
}

WheelItem entry(std::string_view title, const char* symbol, std::optional<std::string> detail,
                std::function<void()> perform) {
    return {std::string(title), std::string(symbol), std::move(detail), std::move(perform)};
}

}  // namespace

// Returns true once the wheel is up. On false nothing was shown and the running gesture was not
// cancelled. When ids hold a group and loose files, the files join those of the group and the
// group's entries are offered.
bool CanvasWheelHandler::present(const IDSet& ids, Point at, bool tools, Point grabbedAt) {
    auto board = host_.board();
    if (!board || board->toolJob.get()) return false;
    const BoardDocument& document = board->document();
    std::vector<CanvasItem> regions;
    for (const UUID& id : document.topLevel(ids))
        if (const CanvasItem* item = document.find(id); item && item->kind == ItemKind::region) regions.push_back(*item);
    // Two groups or more get no wheel, as groupItems builds its entries for a single group.
    if (regions.size() >= 2) return false;
    // A set, so a file that is selected together with its group counts once.
    IDSet fileIDs;
    for (const UUID& id : ids)
        if (const CanvasItem* item = document.find(id); item && item->kind == ItemKind::file) fileIDs.insert(id);
    for (const CanvasItem& region : regions)
        for (const UUID& id : document.descendants(region.id))
            if (const CanvasItem* item = document.find(id); item && item->kind == ItemKind::file) fileIDs.insert(id);
    std::vector<CanvasItem> files;
    // The lookup needs no null test: each id in the set was found in this same document just
    // above. Files without a path drop out here.
    for (const UUID& id : fileIDs)
        if (const CanvasItem* item = document.find(id); item->path) files.push_back(*item);
    // Reading order decides which file is files.front(), the source of the fallback picture and of
    // the ghost's shape, and which files the group preview shows.
    std::stable_sort(files.begin(), files.end(), BoardDocument::readsBefore);
    // Past this line, no group means at least one file, which the files.front() calls below rely
    // on.
    if (regions.empty() && files.empty()) return false;
    const std::optional<CanvasItem> group = regions.empty() ? std::nullopt : std::optional(regions.front());

    QImage bitmap = group ? groupPreview(*group, files) : QImage();
    if (bitmap.isNull() && !files.empty()) bitmap = cardImage(files.front());
    // Last step of the fallback: the group preview, then the first file's card image, then this
    // symbol.
    const QImage thumbnail = bitmap.isNull() ? SymbolIcons::image("square.dashed", 108) : bitmap;
    const std::string count = WheelTexts::count(files.size());
    // The view's closures reach the handler through this and return an empty list when it yields
    // none.
    const Alive self(*this);
    QWidget* canvas = &host_.canvasWidget();
    FileWheelView* view = nullptr;
    if (group) {
        const std::string name = group->text && !group->text->empty() ? *group->text : std::string(WheelTexts::untitled);
        const std::string hint(WheelTexts::groupHint);
        // A group has one list of entries for both modes, so the hint is given twice and the
        // closure ignores its flag.
        view = new FileWheelView(thumbnail, name + " · " + count, {hint, hint},
                                 [self, region = *group, files](bool) {
                                     auto* live = self.get();
                                     return live ? live->groupItems(region, files) : std::vector<WheelItem>{};
                                 },
                                 canvas);
    } else {
        // A single file is titled by its name, several by their count.
        view = new FileWheelView(thumbnail, files.size() == 1 ? fileName(files.front()) : count,
                                 {std::string(WheelTexts::formatsHint), std::string(WheelTexts::toolsHint)},
                                 [self, files](bool alternate) {
                                     auto* live = self.get();
                                     return live ? live->conversionItems(files, alternate) : std::vector<WheelItem>{};
                                 },
                                 canvas);
    }
    view->hide();
    if (services_.workspace) {
        // Held weakly, so the view does not keep the workspace alive; once it is gone the dial is
        // told not to increase contrast.
        std::weak_ptr<Workspace> workspace = services_.workspace;
        view->dial->increaseContrast = [workspace] {
            auto system = workspace.lock();
            return system && system->increaseContrast();
        };
    }
    // The mode is set before the test below, which reads the items as they stand after it.
    view->setAlternate(tools);
    if (view->dial->items.empty()) {
        delete view;
        return false;
    }
    // The gesture is given up this late on purpose: every way to return false lies above, and
    // there the drag must be able to go on.
    board->cancelGesture();
    host_.cancelGridDrag();

    // Worked out after the cancel calls, so the anchor uses the frames as those calls leave them.
    // Anchor and area are both in view points.
    const Rect frame = WheelPlacement::frame(kWheelSize, anchor(ids, grabbedAt), at, area(), kWheelGap);
    view->setGeometry(static_cast<int>(std::lround(frame.minX())), static_cast<int>(std::lround(frame.minY())),
                      FileWheelView::kWidth, FileWheelView::kHeight);
    view->show();
    view->raise();
    showGhost(thumbnail, frameAspect(group ? group->frame : files.front().frame), at);
    fadeWidget(*view, 0, 1, host_.reduceMotion() ? 0 : kFadeIn, services_.loop);
    fileWheel_ = view;
    // Feeds the pointer in at once, in the wheel's own coordinates, so the hover does not have to
    // wait for the next move.
    view->track(view->mapFrom(canvas, QPointF(at.x, at.y)));
    return true;
}

// Does nothing without an open wheel, so it may be called twice.
void CanvasWheelHandler::dismiss() {
    if (!fileWheel_) return;
    QPointer<FileWheelView> closing = fileWheel_;
    // Cleared before the fade starts, so track, setAlternate and hoveredAction already ignore the
    // wheel that is fading out.
    fileWheel_ = nullptr;
    if (ghost_) {
        ghost_->removeFromSuperlayer();
        ghost_ = nullptr;
    }
    // The closure holds a QPointer: if the canvas deletes its child view during the fade, this
    // deletes null, which does nothing.
    fadeWidget(*closing, 1, 0, host_.reduceMotion() ? 0 : kFadeOut, services_.loop, [closing] { delete closing.data(); });
}

// The rectangle the wheel is placed beside, in view points. Empty when there is no board or none
// of the ids is in the document.
Rect CanvasWheelHandler::anchor(const IDSet& ids, std::optional<Point> grabbedAt) const {
    auto board = host_.board();
    if (!board) return Rect();
    const BoardDocument& document = board->document();
    const Camera& camera = host_.camera();
    auto hitRect = [&](const CanvasItem& item, const TitleSpace& space) {
        if (item.kind != ItemKind::region) return item.frame;
        // A group can also be grabbed by its title, so the header counts as part of it. Its
        // rectangle depends on the zoom.
        return item.frame.united(ItemLayer::headerRect(item, camera.zoom, space));
    };
    std::vector<std::pair<const CanvasItem*, Rect>> hits;
    for (const UUID& id : ids) {
        const CanvasItem* item = document.find(id);
        if (!item) continue;
        hits.emplace_back(item, hitRect(*item, host_.titleSpace(*item)));
    }
    std::optional<Rect> anchor;
    // The smallest rectangle under the grab point wins. For a card of 100 by 80 in a group of 600
    // by 400, 8000 beats 240000 and the wheel goes beside the card. On a tie the first one found
    // stays.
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
        if (smallest) anchor = hitRect(*smallest, host_.titleSpace(*smallest));
    }
    // Without a grab point, or when it hits none of the items, the wheel goes beside all of them
    // together.
    if (!anchor) {
        std::vector<Rect> rects;
        for (const auto& hit : hits) rects.push_back(hit.second);
        anchor = Rect::unionOf(rects);
    }
    // Everything up to here is in board points; the camera turns the result into view points.
    return anchor ? camera.toView(*anchor) : Rect();
}

// The part of the canvas the wheel may cover, in view points: inside the safe area and on the
// screen.
Rect CanvasWheelHandler::area() const {
    const QWidget& canvas = host_.canvasWidget();
    const QRectF visible(canvas.rect());
    // The intersection keeps negative margins from pushing the area beyond the canvas.
    QRectF area = visible.intersected(visible.marginsRemoved(QMarginsF(host_.safeAreaInsets())));
    const QWindow* window = canvas.window()->windowHandle();
    // A widget without a native window has no screen of its own, so the primary one stands in.
    QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        // The screen's rectangle is in global coordinates. Mapping its top left corner is enough,
        // as the size stays the same.
        const QRectF mapped(QPointF(canvas.mapFromGlobal(available.topLeft())), QSizeF(available.size()));
        area = area.intersected(mapped);
    }
    // A sliver is no use for placing. If a canvas 800 wide has 60 left on screen, the whole 800 is
    // taken, and the inset below leaves 784.
    if (area.isEmpty() || area.width() < 100) area = visible;
    area = area.adjusted(kAreaInset, kAreaInset, -kAreaInset, -kAreaInset);
    return Rect(area.x(), area.y(), area.width(), area.height());
}

// Wide pictures are 120 across: an aspect of 1.5 gives 120 by 80. Tall ones narrow to no less than
// 60: an aspect of 0.5 gives 60 by 120, and 0.2 gives 60 by 200 because the height divides by at
// least 0.3.
void CanvasWheelHandler::showGhost(const QImage& image, double aspect, Point at) {
    const double width = aspect >= 1 ? 120 : 120 * std::max(aspect, 0.5);
    const double height = width / std::max(aspect, 0.3);
    QuietTransaction quiet;
    if (ghost_) ghost_->removeFromSuperlayer();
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
    // Above the 6000000 that CanvasView sets as kTransitionZ for its group transitions.
    ghost->setZPosition(10'000'000);
    // Goes under the root layer and not the world layer, so the camera does not scale or move it.
    host_.rootLayer()->addSublayer(ghost);
    ghost_ = ghost;
    placeGhost(at);
}

void CanvasWheelHandler::placeGhost(Point at) {
    if (!ghost_) return;
    QuietTransaction quiet;
    const Rect bounds = ghost_->bounds();
    // A ghost of 120 by 120 with the pointer at (300, 200) gets the position (248, 148).
    ghost_->setPosition(
        {at.x - bounds.width() / 2 + kGhostOffset, at.y - bounds.height() / 2 + kGhostOffset});
}

// Prefers the image the canvas already shows for the card, then the icon for its path. Null when
// the file has no path or there is no thumbnail provider.
QImage CanvasWheelHandler::cardImage(const CanvasItem& file) const {
    if (QImage shown = host_.shownImage(file.id); !shown.isNull()) return shown;
    if (!file.path || !services_.thumbnails) return QImage();
    return qImage(services_.thumbnails->icon(*file.path));
}

// A small picture of the group, 180 points wide, with up to six of its files as tiles. A group of
// 600 by 400 gives 180 by 120 points, or 360 by 240 pixels at a scale of 2.
QImage CanvasWheelHandler::groupPreview(const CanvasItem& group, const std::vector<CanvasItem>& files) const {
    // A height of 1 or less is left out of the division, and the floor of 0.3 below keeps the
    // picture at 600 points or less in height.
    const double a = group.frame.height() > 1 ? group.frame.width() / group.frame.height() : group.frame.width();
    const double width = 180;
    const double height = 180 / std::max(a, 0.3);
    const double scale = std::max(host_.canvasWidget().devicePixelRatioF(), 1.0);
    QImage image(std::max(1, static_cast<int>(std::ceil(width * scale))),
                 std::max(1, static_cast<int>(std::ceil(height * scale))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // QImage does not initialise its pixels, so they are cleared before painting.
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
    // The inset of 2 leaves room for the outline: a pen of 3 reaches 1.5 beyond the path.
    background.addRoundedRect(QRectF(0, 0, width, height).adjusted(2, 2, -2, -2), 10, 10);
    painter.fillPath(background, colour(0.22));
    painter.strokePath(background, QPen(colour(0.95), 3));

    const int tiles = static_cast<int>(std::min<std::size_t>(files.size(), 6));
    // An empty group gets a symbol in the middle, in a box of 40% of the width and half the
    // height.
    if (tiles == 0) {
        const QRectF box =
            QRectF(0, 0, width, height).adjusted(width * 0.3, height * 0.25, -width * 0.3, -height * 0.25);
        const QImage symbol = SymbolIcons::image("square.stack.3d.up",
                                                 static_cast<int>(std::ceil(std::min(box.width(), box.height()) * scale)));
        if (!symbol.isNull()) painter.drawImage(box, symbol);
        return image;
    }
    // One or two tiles share a row, three to six use three columns. Five tiles give 3 columns and
    // (5 + 2) / 3 = 2 rows.
    const int columns = std::clamp(tiles, 1, 3);
    const int rows = std::max(1, (tiles + columns - 1) / columns);
    // The 24 is a margin of 12 on both sides, so three columns are (180 - 24) / 3 = 52 points wide
    // each.
    const double cellWidth = (width - 24) / columns;
    const double cellHeight = (height - 24) / rows;
    for (int i = 0; i < tiles; ++i) {
        const QRectF cell =
            QRectF(12 + (i % columns) * cellWidth, 12 + (i / columns) * cellHeight, cellWidth, cellHeight)
                .adjusted(3, 3, -3, -3);
        const QImage picture = cardImage(files[static_cast<std::size_t>(i)]);
        // Leaves the cell blank and keeps a zero size out of the divisions below.
        if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) continue;
        // The smaller ratio fits the whole picture in. In a cell of 46 by 42, a picture of 460 by
        // 210 gets 0.1 and is drawn 46 by 21, centred.
        const double ratio = std::min(cell.width() / picture.width(), cell.height() / picture.height());
        const QSizeF drawn(picture.width() * ratio, picture.height() * ratio);
        painter.drawImage(QRectF(cell.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), picture);
    }
    return image;
}

// The entries for files without a group. The flag picks between the two lists that FileActions
// offers; without a board the list is empty.
std::vector<WheelItem> CanvasWheelHandler::conversionItems(const std::vector<CanvasItem>& files, bool tools) {
    auto board = host_.board();
    if (!board) return {};
    std::vector<UUID> ids;
    std::vector<std::filesystem::path> paths;
    for (const CanvasItem& file : files) {
        ids.push_back(file.id);
        if (file.path) paths.emplace_back(*file.path);
    }
    const bool engine = host_.mediaEngineAvailable();
    std::weak_ptr<BoardController> weak = board;
    std::vector<WheelItem> items;
    for (const FileAction& action : FileActions::wheelChoices(paths, tools, engine)) {
        WheelItem item{action.title, std::nullopt, std::nullopt, {}};
        // Conversions stay without a symbol; entries of other tools carry the one of their tool.
        if (action.tool != varnel::FileTool::convert) item.symbol = std::string(varnel::symbol(action.tool));
        // Holds copies of the action and ids, so it can still run after the wheel and its view are
        // gone.
        item.perform = [weak, action, ids] {
            if (auto current = weak.lock()) current->run(action, ids, std::nullopt);
        };
        items.push_back(std::move(item));
    }
    return items;
}

// The entries for a group, in the order they are added here. Colour, one AI sorting entry and
// expand or collapse are there even for an empty group; the rest depend on its files, role or
// layout.
std::vector<WheelItem> CanvasWheelHandler::groupItems(const CanvasItem& group, const std::vector<CanvasItem>& files) {
    auto board = host_.board();
    if (!board) return {};
    const std::size_t n = files.size();
    IDSet ids;
    std::vector<std::string> paths;
    for (const CanvasItem& file : files) {
        ids.insert(file.id);
        if (file.path) paths.push_back(*file.path);
    }
    const std::string count = WheelTexts::count(n);
    const UUID id = group.id;
    const bool inbox = group.role == RegionRole::inbox;
    std::weak_ptr<BoardController> weak = board;
    const Alive self(*this);
    // Runs on the controller of this list, only while it lives.
    auto onBoard = [weak](std::function<void(BoardController&)> body) {
        // The lock keeps the board alive until body returns.
        return [weak, body = std::move(body)] {
            if (auto current = weak.lock()) body(*current);
        };
    };
    // Also needs the canvas.
    auto onCanvas = [weak, self](std::function<void(BoardController&, CanvasWheelHandler&)> body) {
        return [weak, self, body = std::move(body)] {
            auto current = weak.lock();
            if (current && self.get()) body(*current, *self.get());
        };
    };

    std::vector<WheelItem> items;
    if (n > 0) {
        // The selection is set first, as the canvas's preview shows the selected file cards. If
        // the canvas is gone, the selection still changes.
        items.push_back(entry(WheelTexts::quickLook, "eye", count, onBoard([ids, self](BoardController& current) {
                                  current.setSelection(ids);
                                  if (auto* live = self.get()) live->host_.quickLook();
                              })));
        items.push_back(entry(WheelTexts::search, "magnifyingglass", count, onBoard([id, self](BoardController& current) {
                                  current.searchWithin(id);
                                  if (auto* live = self.get()) live->host_.focusToolbarSearch();
                              })));
    }
    items.push_back(entry(WheelTexts::color, "paintpalette", std::nullopt,
                          onCanvas([id](BoardController&, CanvasWheelHandler& wheel) { wheel.showColorMenu(id); })));
    // Naming needs at least two files and is not offered for the inbox.
    if (n >= 2 && !inbox)
        items.push_back(entry(WheelTexts::nameWithAI, "sparkles", std::nullopt,
                              onBoard([id](BoardController& current) { current.renameWithAI(id); })));
    if (board->document().isGridRegion(id))
        items.push_back(entry(WheelTexts::sort, "arrow.up.arrow.down", std::nullopt,
                              onCanvas([id](BoardController&, CanvasWheelHandler& wheel) { wheel.showSortMenu(id); })));
    if (n > 0) {
        items.push_back(entry(WheelTexts::showInFileManager, "folder", std::nullopt,
                              onBoard([ids](BoardController& current) {
                                  // The URLs are looked up when the entry runs, while the shelf
                                  // entry below pins the paths as they were when the list was
                                  // built.
                                  const std::vector<std::string> urls = current.fileURLs(ids);
                                  const auto& workspace = current.services().workspace;
                                  if (!urls.empty() && workspace) workspace->reveal(urls);
                              })));
        items.push_back(entry(WheelTexts::pinToShelf, "pin", std::nullopt, onBoard([paths](BoardController& current) {
                                  if (const auto& shelf = current.services().shelf) shelf->pin(paths);
                              })));
    }
    // One of three entries: the inbox can be sorted, an excluded group let back in, and any other
    // group excluded. An unset exclusion counts as not excluded.
    if (inbox)
        items.push_back(entry(WheelTexts::sortWithAI, "sparkles", std::nullopt,
                              onBoard([](BoardController& current) { current.sortInbox(false); })));
    else if (group.excludesAISorting.value_or(false))
        items.push_back(entry(WheelTexts::allowAISorting, "sparkles", std::nullopt,
                              onBoard([id](BoardController& current) { current.setAISortingExcluded(false, id); })));
    else
        items.push_back(entry(WheelTexts::dontSortWithAI, "lock", std::nullopt,
                              onBoard([id](BoardController& current) { current.setAISortingExcluded(true, id); })));
    // Both titles share this closure. The title follows the state at the time the list is built,
    // and the call flips whatever state the group has when it runs.
    const auto toggle = onBoard([id](BoardController& current) { current.toggleCollapse(IDSet{id}); });
    if (group.isCollapsed)
        items.push_back(entry(WheelTexts::expand, "arrow.up.left.and.arrow.down.right", std::nullopt, toggle));
    else
        items.push_back(entry(WheelTexts::collapse, "circle.grid.cross", std::nullopt, toggle));
    return items;
}

void CanvasWheelHandler::showColorMenu(const UUID& id) {
    auto board = host_.board();
    if (!board) return;
    std::weak_ptr<BoardController> weak = board;
    auto* menu = new QMenu(&host_.canvasWidget());
    for (CanvasColor color : kAllCanvasColors) {
        QAction* action = addClosure(*menu, capitalised(canvasColorText(color)), [weak, color, id] {
            if (auto current = weak.lock()) current->setColor(color, IDSet{id});
        });
        // The swatch is drawn at the canvas's pixel ratio, so it stays sharp on dense screens.
        action->setIcon(swatch(color, std::max(host_.canvasWidget().devicePixelRatioF(), 1.0)));
    }
    popUpAtPointer(menu);
}

// Lists every sort order for the group, then, after a separator, the AI sort rules, which belong
// to the board and need no group id.
void CanvasWheelHandler::showSortMenu(const UUID& id) {
    auto board = host_.board();
    if (!board) return;
    std::weak_ptr<BoardController> weak = board;
    auto* menu = new QMenu(&host_.canvasWidget());
    for (GroupSort sort : kAllGroupSorts)
        addClosure(*menu, std::string(WheelTexts::sortBy) + std::string(title(sort)), [weak, id, sort] {
            if (auto current = weak.lock()) current->sortGroup(id, sort);
        });
    menu->addSeparator();
    addClosure(*menu, WheelTexts::aiSortRules, [weak] {
        if (auto current = weak.lock()) current->openAISortRules();
    });
    popUpAtPointer(menu);
}

// Takes over the menu: it is deleted when it closes, when the canvas goes, or by the task below if
// it cannot be shown.
void CanvasWheelHandler::popUpAtPointer(QMenu* menu) {
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Read now and not in the task, so the menu opens where the pointer was at the choice even if
    // it has moved since.
    const QPoint pointer = QCursor::pos();
    QPointer<QMenu> held(menu);
    QPointer<QWidget> canvas(&host_.canvasWidget());
    // Opens from a posted task, so the code that ran the entry can finish first.
    services_.loop->post([held, canvas, pointer] {
        // The menu is a child of the canvas, so it may have been deleted with it before the task
        // runs.
        if (!held) return;
        if (!canvas || !canvas->isVisible()) {
            // A menu that was never shown never closes, so WA_DeleteOnClose would not free it.
            delete held.data();
            return;
        }
        held->popup(pointer);
    });
}

// Takes a point of the canvas and does nothing while no wheel is open.
void CanvasWheelHandler::track(Point at) {
    if (fileWheel_) fileWheel_->track(fileWheel_->mapFrom(&host_.canvasWidget(), QPointF(at.x, at.y)));
}

// Tracks again after the switch, because the entries under a resting pointer may have changed.
void CanvasWheelHandler::setAlternate(bool alternate, Point at) {
    if (!fileWheel_) return;
    fileWheel_->setAlternate(alternate);
    track(at);
}

// Returns a copy of the entry's closure, so the caller can dismiss the wheel and run it
// afterwards. Empty when no wheel is open or no entry is hovered, so test it before the call.
std::function<void()> CanvasWheelHandler::hoveredAction() const {
    if (!fileWheel_) return nullptr;
    const WheelDialView& dial = *fileWheel_->dial;
    // Has to come before the next line, which dereferences hovered and uses it as an index.
    if (!dial.hasHoveredItem()) return nullptr;
    return dial.items[static_cast<std::size_t>(*dial.hovered)].perform;
}

}  // namespace tesselwick
