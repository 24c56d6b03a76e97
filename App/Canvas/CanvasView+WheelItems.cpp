/*
 * Builds the wheel entries for files and groups, along with the colour and sort menus that some
 * group entries open. The entries run long after the list is built, so they hold the controller
 * weakly, the view through a QPointer, and ids and paths as copies. What an entry offers is
 * decided when the list is built, but its action works on the board as it is when chosen. Both
 * menus end in popUpAtPointer, which takes over their lifetime.
 */
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "Canvas/CanvasView.h"
#include "Canvas/Wheel/WheelTexts.h"
#include "Layout/GroupSort.h"
#include "Tools/FileActions.h"
#include "VarnelCore/LocalProcess.h"

namespace tesselwick {
namespace {

// Menu titles take the text as written: a lone "&" is not a shortcut mark.
QString menuTitle(std::string_view text) {
    // The length is passed because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).replace('&', "&&");
}

QAction* addClosure(QMenu& menu, std::string_view title, std::function<void()> handler) {
    QAction* action = menu.addAction(menuTitle(title));
    // With the menu as the connection's context, the handler and what it captured go when the menu
    // is deleted.
    QObject::connect(action, &QAction::triggered, &menu, [handler = std::move(handler)] { handler(); });
    return action;
}

QIcon swatch(CanvasColor color, double scale) {
    const RGBColor rgb = canvasColorRGB(color);
    // The swatch is 12 logical units wide, rounded up to whole pixels: scale 1.5 gives 18, scale
    // 1.3 gives 15.6 and so 16. The device pixel ratio is set before painting, which lets the
    // ellipse below stay in logical units.
    QPixmap pixmap(static_cast<int>(std::ceil(12 * scale)), static_cast<int>(std::ceil(12 * scale)));
    pixmap.setDevicePixelRatio(scale);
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
    // toupper is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast.
    if (!result.empty()) result[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(result[0])));
    return result;
}

WheelItem entry(std::string_view title, const char* symbol, std::optional<std::string> detail,
                std::function<void()> perform) {
    return {std::string(title), std::string(symbol), std::move(detail), std::move(perform)};
}

}  // namespace

std::vector<WheelItem> CanvasView::conversionItems(const std::vector<CanvasItem>& files, bool tools) {
    auto board = controller.lock();
    if (!board) return {};
    std::vector<UUID> ids;
    std::vector<std::filesystem::path> paths;
    for (const CanvasItem& file : files) {
        ids.push_back(file.id);
        // Files without a path still count in ids, so the two lists can differ in length and must
        // not be matched by index.
        if (file.path) paths.emplace_back(*file.path);
    }
    // The callback, if set, decides; otherwise the media engine counts as present when ffmpeg is
    // found.
    const bool engine = mediaEngineAvailable ? mediaEngineAvailable() : varnel::LocalProcess::ffmpeg().has_value();
    std::weak_ptr<BoardController> weak = board;
    std::vector<WheelItem> items;
    for (const FileAction& action : FileActions::wheelChoices(paths, tools, engine)) {
        WheelItem item{action.title, std::nullopt, std::nullopt, {}};
        // Convert actions go without a symbol.
        if (action.tool != varnel::FileTool::convert) item.symbol = std::string(varnel::symbol(action.tool));
        item.perform = [weak, action, ids] {
            if (auto current = weak.lock()) current->run(action, ids, std::nullopt);
        };
        items.push_back(std::move(item));
    }
    return items;
}

// The order of the pushes is the order of the entries. An empty, expanded group that is neither
// inbox nor grid region gets three: colour, don't sort with AI, and collapse. With one file it
// gets seven, as quick look, search, show in file manager and pin join them; AI naming needs a
// second file.
std::vector<WheelItem> CanvasView::groupItems(const CanvasItem& group, const std::vector<CanvasItem>& files) {
    auto board = controller.lock();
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
    QPointer<CanvasView> self(this);
    // Runs on the controller of this list, only while it lives.
    auto onBoard = [weak](std::function<void(BoardController&)> body) {
        return [weak, body = std::move(body)] {
            if (auto current = weak.lock()) body(*current);
        };
    };
    // Also needs the canvas.
    auto onCanvas = [weak, self](std::function<void(BoardController&, CanvasView&)> body) {
        return [weak, self, body = std::move(body)] {
            auto current = weak.lock();
            if (current && self) body(*current, *self);
        };
    };

    std::vector<WheelItem> items;
    if (n > 0) {
        // The selection is set first, since quickLookSelection works from it. The view is checked
        // afterwards, so the selection changes even if the canvas is gone.
        items.push_back(entry(WheelTexts::quickLook, "eye", count, onBoard([ids, self](BoardController& current) {
                                  current.setSelection(ids);
                                  if (!self) return;
                                  if (self->wheelQuickLook) self->wheelQuickLook();
                                  else self->quickLookSelection();
                              })));
        items.push_back(entry(WheelTexts::search, "magnifyingglass", count, onBoard([id, self](BoardController& current) {
                                  current.searchWithin(id);
                                  if (self) self->focusToolbarSearch();
                              })));
    }
    items.push_back(entry(WheelTexts::color, "paintpalette", std::nullopt,
                          onCanvas([id](BoardController&, CanvasView& view) { view.showColorMenu(id); })));
    if (n >= 2 && !inbox)
        items.push_back(entry(WheelTexts::nameWithAI, "sparkles", std::nullopt,
                              onBoard([id](BoardController& current) { current.renameWithAI(id); })));
    if (board->document().isGridRegion(id))
        items.push_back(entry(WheelTexts::sort, "arrow.up.arrow.down", std::nullopt,
                              onCanvas([id](BoardController&, CanvasView& view) { view.showSortMenu(id); })));
    if (n > 0) {
        items.push_back(entry(WheelTexts::showInFileManager, "folder", std::nullopt,
                              onBoard([ids](BoardController& current) {
                                  // The URLs are asked for when the entry is chosen, while the
                                  // shelf entry below pins the paths gathered when the list was
                                  // built.
                                  const std::vector<std::string> urls = current.fileURLs(ids);
                                  const auto& workspace = current.services().workspace;
                                  if (!urls.empty() && workspace) workspace->reveal(urls);
                              })));
        items.push_back(entry(WheelTexts::pinToShelf, "pin", std::nullopt, onBoard([paths](BoardController& current) {
                                  if (const auto& shelf = current.services().shelf) shelf->pin(paths);
                              })));
    }
    // The inbox test comes first, so the inbox gets the sorting action and not the exclusion
    // switch. For other groups an unset excludesAISorting counts as false, and the entry then
    // offers to exclude the group.
    if (inbox)
        items.push_back(entry(WheelTexts::sortWithAI, "sparkles", std::nullopt,
                              onBoard([](BoardController& current) { current.sortInbox(false); })));
    else if (group.excludesAISorting.value_or(false))
        items.push_back(entry(WheelTexts::allowAISorting, "sparkles", std::nullopt,
                              onBoard([id](BoardController& current) { current.setAISortingExcluded(false, id); })));
    else
        items.push_back(entry(WheelTexts::dontSortWithAI, "lock", std::nullopt,
                              onBoard([id](BoardController& current) { current.setAISortingExcluded(true, id); })));
    // Both labels share one handler that flips the state. The label comes from the copy of the
    // group passed in, so a group toggled in the meantime flips back rather than ending as the
    // label says.
    const auto toggle = onBoard([id](BoardController& current) { current.toggleCollapse(IDSet{id}); });
    if (group.isCollapsed)
        items.push_back(entry(WheelTexts::expand, "arrow.up.left.and.arrow.down.right", std::nullopt, toggle));
    else
        items.push_back(entry(WheelTexts::collapse, "circle.grid.cross", std::nullopt, toggle));
    return items;
}

void CanvasView::showColorMenu(const UUID& id) {
    auto board = controller.lock();
    if (!board) return;
    std::weak_ptr<BoardController> weak = board;
    // The view is the menu's parent and deletes it if the view goes first.
    auto* menu = new QMenu(this);
    for (CanvasColor color : kAllCanvasColors) {
        QAction* action = addClosure(*menu, capitalised(canvasColorText(color)), [weak, color, id] {
            if (auto current = weak.lock()) current->setColor(color, IDSet{id});
        });
        // The scale is kept at 1 or more, so the pixmap is at least 12 pixels wide.
        action->setIcon(swatch(color, std::max(devicePixelRatioF(), 1.0)));
    }
    popUpAtPointer(menu);
}

// Each entry captures its sort by value, and sortGroup runs only if the controller still lives
// when the entry is chosen. The AI rules entry is not tied to this group.
void CanvasView::showSortMenu(const UUID& id) {
    auto board = controller.lock();
    if (!board) return;
    std::weak_ptr<BoardController> weak = board;
    auto* menu = new QMenu(this);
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

// Takes charge of the menu: callers must not delete it or use it after this call. It is shown from
// a posted task, so control returns before it opens.
void CanvasView::popUpAtPointer(QMenu* menu) {
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Read now, so the menu opens where it was asked for even if the pointer moves before the task
    // runs.
    const QPoint pointer = QCursor::pos();
    QPointer<QMenu> held(menu);
    QPointer<CanvasView> self(this);
    services_.loop->post([held, self, pointer] {
        if (!held) return;
        if (!self || !self->isVisible()) {
            // WA_DeleteOnClose acts when a widget closes; a menu that was never shown has to be
            // deleted by hand.
            delete held.data();
            return;
        }
        held->popup(pointer);
    });
}

}  // namespace tesselwick
