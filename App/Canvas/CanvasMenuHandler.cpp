/*
 * Builds the context menu for a click on the canvas. A click first settles the selection; the
 * entries are then chosen from the items selected at that moment, file entries first, and an empty
 * selection gets a short menu for the bare canvas. Entries run long after the building functions
 * return, so they capture copies of ids, paths and points, and reach the board or canvas through
 * weak pointers locked when triggered. Some act on the captured ids, while others, such as delete,
 * align and colour, act on whatever is selected when they run.
 */
#include <QMenu>
#include <QPainter>

#include "Canvas/CanvasCommandTexts.h"
#include "Canvas/CanvasMenuHandler.h"
#include "Canvas/ClosureMenuItem.h"
#include "Model/BoardControllerTexts.h"
#include "Model/ShelfPort.h"
#include "Tools/FileActions.h"

namespace tesselwick {

namespace {

using CanvasCommandTexts::qText;

namespace Texts = CanvasCommandTexts;

// QWidget::addAction does not take ownership of the action, so the menu is handed to the item's
// constructor as well.
ClosureMenuItem* add(QMenu& menu, const QString& title, std::function<void()> run) {
    auto* item = new ClosureMenuItem(title, std::move(run), &menu);
    menu.addAction(item);
    return item;
}

ClosureMenuItem* add(QMenu& menu, std::string_view title, std::function<void()> run) {
    return add(menu, qText(title), std::move(run));
}

QMenu* submenu(QMenu& menu, std::string_view title) {
    QMenu* sub = menu.addMenu(qText(title));
    return sub;
}

// A 12-point disc of the colour.
QIcon swatch(CanvasColor color) {
    // The pixmap is 24 by 24 pixels with a device pixel ratio of 2, so the painter still works in
    // a 12 by 12 square and the disc stays sharp on dense screens.
    constexpr int kSide = 12;
    constexpr qreal kScale = 2;
    QPixmap pixmap(QSize(kSide, kSide) * kScale);
    pixmap.setDevicePixelRatio(kScale);
    // A new pixmap's contents are undefined, so the corners around the disc must be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    RGBColor rgb = canvasColorRGB(color);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(static_cast<float>(rgb.red), static_cast<float>(rgb.green),
                                      static_cast<float>(rgb.blue)));
    painter.drawEllipse(QRectF(0, 0, kSide, kSide));
    return QIcon(pixmap);
}

// Raises just the first character: "dark red" would become "Dark red". Empty text is returned as
// it is, since it has no first character to index.
QString capitalized(std::string_view text) {
    QString result = qText(text);
    if (!result.isEmpty()) result[0] = result[0].toUpper();
    return result;
}

bool any(const std::vector<CanvasItem>& items, const std::function<bool(const CanvasItem&)>& test) {
    return std::any_of(items.begin(), items.end(), test);
}

std::vector<CanvasItem> ofKind(const std::vector<CanvasItem>& items, ItemKind kind) {
    std::vector<CanvasItem> result;
    std::copy_if(items.begin(), items.end(), std::back_inserter(result),
                 [kind](const CanvasItem& item) { return item.kind == kind; });
    return result;
}

// The colour submenu recolours connectors too, which the colour command leaves.
bool menuRecolours(ItemKind kind) {
    // With no default case, a compiler that checks enum switches can point out a kind added later;
    // the return below covers values outside the enum.
    switch (kind) {
        case ItemKind::file: return false;
        case ItemKind::region:
        case ItemKind::note:
        case ItemKind::label:
        case ItemKind::connector: return true;
    }
    return false;
}

IDSet idsOf(const std::vector<CanvasItem>& items) {
    IDSet ids;
    for (const CanvasItem& item : items) ids.insert(item.id);
    return ids;
}

// Items without a path are skipped, so the result can be shorter than the input and must not be
// matched to it by index.
std::vector<std::string> pathsOf(const std::vector<CanvasItem>& items) {
    std::vector<std::string> paths;
    for (const CanvasItem& item : items)
        if (item.path) paths.push_back(*item.path);
    return paths;
}

}  // namespace

std::unique_ptr<QMenu> CanvasMenuHandler::menu(Point viewPoint) {
    auto host = host_.lock();
    auto board = host ? host->board() : nullptr;
    if (!board) return nullptr;
    // Text editing ends before the hit test and before the selection is read, so both see the
    // board as the edit left it.
    host->endTextEditing();
    const Point world = host->toWorld(viewPoint);
    // The paste entry below carries no point of its own and relies on this place.
    host->pointerAt(world);
    std::optional<UUID> clicked;
    // Connectors are asked for only when no item is hit, so an item lying over a connector wins
    // the click.
    if (auto hit = board->document().hitTest(world))
        clicked = hit->id;
    else
        clicked = host->connector(world);
    // A click on bare canvas clears the selection, and one on an unselected item selects just that
    // item. A click on a selected item changes nothing: with A, B and C selected, clicking B gives
    // a menu for all three, clicking D one for D alone.
    if (!clicked)
        board->setSelection({});
    else if (!board->selection().contains(*clicked))
        board->setSelection({*clicked});

    // Read after the selection has been settled, since the rest of the menu follows from this
    // list.
    const std::vector<CanvasItem> selected = host->selectedItems();
    const std::vector<CanvasItem> files = ofKind(selected, ItemKind::file);
    auto menu = std::make_unique<QMenu>(host->menuParent());
    std::weak_ptr<CanvasMenuHost> view = host_;
    std::weak_ptr<BoardController> weak = board;
    // Wraps a body so that the board is locked at trigger time: the menu does not keep the board
    // alive, and the lock holds it for the length of the call.
    auto onBoard = [weak](std::function<void(BoardController&)> body) {
        return [weak, body = std::move(body)] {
            if (auto live = weak.lock()) body(*live);
        };
    };
    auto onView = [view](std::function<void(CanvasMenuHost&)> body) {
        return [view, body = std::move(body)] {
            if (auto live = view.lock()) body(*live);
        };
    };

    if (!files.empty()) {
        // Ids and paths are fixed here, so opening, revealing and pinning apply to the files the
        // menu was built for even if the selection changes meanwhile.
        const IDSet ids = idsOf(files);
        const std::vector<std::string> paths = pathsOf(files);
        // Three files give the prefix, 3 and the suffix; a single file gets the plain title.
        const QString open = files.size() == 1 ? qText(Texts::open)
                                               : qText(Texts::openPrefix) + QString::number(files.size()) +
                                                     qText(Texts::itemsSuffix);
        add(*menu, open, onBoard([ids](BoardController& b) { b.open(ids); }));
        add(*menu, Texts::quickLook, onView([](CanvasMenuHost& v) { v.quickLookSelection(); }));
        add(*menu, Texts::reveal, onBoard([paths](BoardController& b) {
                if (!paths.empty() && b.services().workspace) b.services().workspace->reveal(paths);
            }));
        if (files.size() == 1)
            add(*menu, Texts::findSimilar, onBoard([id = files.front().id](BoardController& b) { b.findSimilar(id); }));
        // The shelf is held strongly, unlike the board, so pinning needs no live board.
        std::shared_ptr<ShelfPort> shelf = board->services().shelf;
        add(*menu, Texts::pinToShelf, [shelf, paths] {
            if (shelf && !paths.empty()) shelf->pin(paths);
        });
        add(*menu, Texts::copy, onView([](CanvasMenuHost& v) { v.copy(); }));
        addFileTools(*board, files, *menu);
        menu->addSeparator();
    }

    // This branch returns early, so addSelectionItems is reached with at least one item. The
    // click's board point is captured, so a new note or label lands there even if the view moves
    // before the entry is chosen.
    if (selected.empty()) {
        add(*menu, Texts::addStickyNoteHere, onView([world](CanvasMenuHost& v) { v.createTextItem(ItemKind::note, world); }));
        add(*menu, Texts::addTextHere, onView([world](CanvasMenuHost& v) { v.createTextItem(ItemKind::label, world); }));
        add(*menu, Texts::paste, onView([](CanvasMenuHost& v) { v.paste(); }));
        menu->addSeparator();
        add(*menu, Texts::zoomToFit, onView([](CanvasMenuHost& v) { v.zoomToFit(); }));
        return menu;
    }
    addSelectionItems(*board, selected, *menu);
    return menu;
}

void CanvasMenuHandler::addSelectionItems(BoardController& board, const std::vector<CanvasItem>& selected,
                                          QMenu& menu) {
    // shared_from_this requires that the board is already owned by a shared_ptr; otherwise it
    // throws.
    std::weak_ptr<BoardController> weak = board.shared_from_this();
    std::weak_ptr<CanvasMenuHost> view = host_;
    auto onBoard = [weak](std::function<void(BoardController&)> body) {
        return [weak, body = std::move(body)] {
            if (auto live = weak.lock()) body(*live);
        };
    };
    const std::vector<CanvasItem> files = ofKind(selected, ItemKind::file);
    const std::vector<CanvasItem> regions = ofKind(selected, ItemKind::region);

    // One item.
    if (selected.size() == 1) {
        const CanvasItem& item = selected.front();
        auto edit = [view, id = item.id] {
            if (auto live = view.lock()) live->beginEditingText(id);
        };
        // The kind's traits decide whether its text is a title to rename, a body to edit or
        // nothing editable.
        switch (traits(item.kind).inPlaceText) {
            case InPlaceText::title: add(menu, Texts::rename, edit); break;
            case InPlaceText::body: add(menu, Texts::editText, edit); break;
            case InPlaceText::none: break;
        }
        if (item.kind == ItemKind::region && item.role != RegionRole::inbox)
            add(menu, Texts::renameWithAI, onBoard([id = item.id](BoardController& b) { b.renameWithAI(id); }));
    }

    // Regions.
    if (regions.size() == 1 && regions.front().role != RegionRole::inbox) addRowItems(board, regions.front(), menu);
    auto isInbox = [](const CanvasItem& item) { return item.role == RegionRole::inbox; };
    if (any(regions, isInbox) && board.inboxCount.get() >= 1)
        add(menu, Texts::sortInboxWithAI, onBoard([](BoardController& b) { b.sortInbox(false); }));
    if (any(regions, [](const CanvasItem& item) { return item.role != RegionRole::row; })) {
        // Rows count towards this test too, so one open region among collapsed ones makes the
        // entry say collapse. The check above guarantees at least one region, so all_of never sees
        // an empty list.
        bool allCollapsed = std::all_of(regions.begin(), regions.end(), [](const CanvasItem& item) { return item.isCollapsed; });
        add(menu, allCollapsed ? Texts::expand : Texts::collapse,
            onBoard([](BoardController& b) { b.toggleCollapse(); }));
    }

    // Any selection.
    if (any(selected, [](const CanvasItem& item) { return item.isSpatial(); })) {
        add(menu, Texts::groupIntoRegion, onBoard([](BoardController& b) { b.groupSelection(); }));
        add(menu, Texts::bringToFront, onBoard([](BoardController& b) { b.bringToFront(); }));
    }
    if (any(selected, [](const CanvasItem& item) { return menuRecolours(item.kind); })) {
        QMenu* colors = submenu(menu, Texts::color);
        for (CanvasColor color : kAllCanvasColors) {
            auto* entry = add(*colors, capitalized(canvasColorText(color)), onBoard([color](BoardController& b) {
                                  // The selection is read when the colour is picked, and all its
                                  // items change within one transaction.
                                  const IDSet ids = b.selection();
                                  b.perform(std::string(BoardControllerTexts::changeColor), [&](Transaction& transaction) {
                                      for (const UUID& id : ids) {
                                          const CanvasItem* item = transaction.find(id);
                                          // Files in a mixed selection keep their colour, and an
                                          // id no longer on the board is passed over.
                                          if (!item || !menuRecolours(item->kind)) continue;
                                          transaction.update(id, [&](CanvasItem& changed) { changed.color = color; });
                                      }
                                  });
                              }));
            entry->setIcon(swatch(color));
        }
    }
    // Aligning counts items of every kind, while the layout submenu further down counts files
    // alone: one file and two notes get the first but not the second.
    if (selected.size() >= 2) {
        QMenu* align = submenu(menu, Texts::align);
        const std::pair<std::string_view, Alignment> alignments[] = {
            {Texts::leftEdges, Alignment::left},     {Texts::horizontalCenters, Alignment::centerX},
            {Texts::rightEdges, Alignment::right},   {Texts::topEdges, Alignment::top},
            {Texts::verticalCenters, Alignment::centerY}, {Texts::bottomEdges, Alignment::bottom}};
        for (const auto& [title, alignment] : alignments)
            add(*align, title, onBoard([alignment](BoardController& b) { b.align(alignment); }));
        align->addSeparator();
        add(*align, Texts::distributeHorizontally,
            onBoard([](BoardController& b) { b.distribute(DistributeAxis::horizontal); }));
        add(*align, Texts::distributeVertically,
            onBoard([](BoardController& b) { b.distribute(DistributeAxis::vertical); }));
    }
    if (files.size() >= 2) {
        QMenu* layout = submenu(menu, Texts::layOutSelectionBy);
        for (LayoutStrategy strategy : kAllLayoutStrategies)
            add(*layout, displayName(strategy), onBoard([strategy](BoardController& b) { b.organize(strategy); }));
    }
    menu.addSeparator();
    // Offered when at least one item is not a file, or is a file without a sourceID. A selection
    // made up solely of files that have one gets just the trash entry.
    if (any(selected, [](const CanvasItem& item) { return item.kind != ItemKind::file || !item.sourceID; })) {
        // The files were filtered from the selection, so equal sizes mean it holds nothing else.
        const bool onlyFiles = files.size() == selected.size();
        add(menu, onlyFiles ? Texts::removeFromBoard : Texts::deleteItems,
            onBoard([](BoardController& b) { b.deleteSelection(); }));
    }
    if (!files.empty())
        add(menu, Texts::moveToTrash, onBoard([ids = idsOf(files)](BoardController& b) { b.moveToTrash(ids); }));
}

// Adds entries for one of three exclusive cases: a row, a group of rows, or an open grid region.
// Any other region, a collapsed grid included, gets none. The id is copied because the entries
// outlive the region reference.
void CanvasMenuHandler::addRowItems(BoardController& board, const CanvasItem& region, QMenu& menu) {
    std::weak_ptr<BoardController> weak = board.shared_from_this();
    auto onBoard = [weak](std::function<void(BoardController&)> body) {
        return [weak, body = std::move(body)] {
            if (auto live = weak.lock()) body(*live);
        };
    };
    const BoardDocument& document = board.document();
    const UUID id = region.id;
    if (region.role == RegionRole::row) {
        // deleteSelection works on the selection, so the row is selected alone first; cards
        // selected along with it are left out of the deletion.
        add(menu, Texts::removeRow, onBoard([id](BoardController& b) {
                b.setSelection({id});
                b.deleteSelection();
            }));
        if (region.parentID)
            add(menu, Texts::addRow, onBoard([parent = *region.parentID](BoardController& b) { b.addRow(parent); }));
    } else if (document.isRowsGroup(id)) {
        add(menu, Texts::addRow, onBoard([id](BoardController& b) { b.addRow(id); }));
        add(menu, Texts::backToGrid, onBoard([id](BoardController& b) { b.flattenRows(id); }));
    } else if (document.isGridRegion(id) && !region.isCollapsed) {
        QMenu* rows = submenu(menu, Texts::arrangeInRows);
        for (auto plan : {BoardController::RowPlan::oneRow, BoardController::RowPlan::byKind,
                          BoardController::RowPlan::byMonth})
            add(*rows, BoardController::title(plan), onBoard([id, plan](BoardController& b) { b.arrangeRows(id, plan); }));
    }
}

// Adds a submenu of conversions and one of tools for the given cards, leaving out either when no
// action remains for it.
void CanvasMenuHandler::addFileTools(BoardController& board, const std::vector<CanvasItem>& cards, QMenu& menu) {
    auto host = host_.lock();
    std::vector<std::filesystem::path> inputs;
    std::vector<UUID> ids;
    for (const CanvasItem& card : cards) {
        // A card without a path adds no input but still passes its id on to the run, so the two
        // lists may differ in length.
        if (card.path) inputs.emplace_back(*card.path);
        ids.push_back(card.id);
    }
    const bool engine = host && host->mediaEngineAvailable();
    // Read once while building: during a tool job the entries are shown but disabled, and they
    // stay so for the life of this menu.
    const bool idle = !board.toolJob.get();
    using Groups = std::vector<std::vector<FileAction>>;
    // Without the media engine, actions that need it for these inputs are dropped. Groups left
    // empty go too, which keeps stray separators and empty submenus from appearing.
    auto usable = [&](Groups groups) {
        Groups kept;
        for (auto& group : groups) {
            std::erase_if(group, [&](const FileAction& action) { return !engine && action.needsMediaEngine(inputs); });
            if (!group.empty()) kept.push_back(std::move(group));
        }
        return kept;
    };
    std::weak_ptr<BoardController> weak = board.shared_from_this();
    auto addSubmenu = [&](std::string_view title, const char* icon, const Groups& groups) {
        if (groups.empty()) return;
        QMenu* sub = submenu(menu, title);
        sub->menuAction()->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (g > 0) sub->addSeparator();
            for (const FileAction& action : groups[g]) {
                // The action and ids are copied into the closure, since the groups they come from
                // are gone by the time it runs.
                auto* entry = add(*sub, QString::fromStdString(action.title), [weak, action, ids] {
                    if (auto live = weak.lock()) live->run(action, ids, std::nullopt);
                });
                entry->setEnabled(idle);
            }
        }
    };
    std::vector<FileAction> formats;
    for (const std::string& format : FileActions::convertFormats(inputs)) formats.push_back(FileActions::convert(format));
    // The braces wrap the formats into a single group, so this submenu has no separators.
    addSubmenu(Texts::convertTo, "view-refresh", usable({formats}));
    std::vector<FileAction> tools = FileActions::tools(inputs);
    // Moves the resize tools to the back and keeps the order within both parts: A, resize, B
    // becomes A, B, resize, with the iterator at resize. The two parts then form separate groups
    // ahead of the combined actions.
    auto resizing = std::stable_partition(tools.begin(), tools.end(),
                                          [](const FileAction& action) { return action.tool != varnel::FileTool::resize; });
    Groups toolGroups{{tools.begin(), resizing}, {resizing, tools.end()}, FileActions::combined(inputs)};
    addSubmenu(Texts::tools, "applications-engineering", usable(toolGroups));
}

}  // namespace tesselwick
