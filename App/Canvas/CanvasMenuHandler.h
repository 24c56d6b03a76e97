#pragma once

#include <memory>
#include <vector>

#include "Model/BoardController.h"

class QMenu;
class QWidget;

namespace tesselwick {

// What the context menu needs of the canvas it serves.
class CanvasMenuHost {
public:
    virtual ~CanvasMenuHost() = default;
    virtual std::shared_ptr<BoardController> board() const = 0;
    // The widget the menu belongs to, so it goes with the canvas.
    virtual QWidget* menuParent() = 0;
    virtual Point toWorld(Point viewPoint) const = 0;
    // Remembers the click as the pointer's place, where pastes land.
    virtual void pointerAt(Point world) = 0;
    virtual std::optional<UUID> connector(Point world) const = 0;
    // Selected items in reading order.
    virtual std::vector<CanvasItem> selectedItems() const = 0;
    virtual bool mediaEngineAvailable() const = 0;
    virtual void beginEditingText(const UUID& id) = 0;
    virtual void endTextEditing() = 0;
    virtual void createTextItem(ItemKind kind, Point world) = 0;
    virtual void quickLookSelection() = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;
    virtual void zoomToFit() = 0;
};

// The canvas's context menu: what a click selects and the items for it.
class CanvasMenuHandler {
public:
    // The host is kept weakly: the menu's items do nothing once it has gone.
    explicit CanvasMenuHandler(std::weak_ptr<CanvasMenuHost> host) : host_(std::move(host)) {}

    // The menu for a click at the view point; none without a board.
    std::unique_ptr<QMenu> menu(Point viewPoint);

private:
    void addFileTools(BoardController& board, const std::vector<CanvasItem>& cards, QMenu& menu);
    void addRowItems(BoardController& board, const CanvasItem& region, QMenu& menu);
    void addSelectionItems(BoardController& board, const std::vector<CanvasItem>& selected, QMenu& menu);

    std::weak_ptr<CanvasMenuHost> host_;
};

}  // namespace tesselwick
