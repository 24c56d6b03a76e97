/*
 * Builds and runs the canvas context menu. The menu's content comes from menus_, which acts on the
 * view through a forwarding host. The event handler only converts the position, runs the menu and
 * settles who deletes it.
 */
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>

#include "Canvas/CanvasView.h"

namespace tesselwick {

class CanvasView::MenuHost final : public CanvasMenuHost {
public:
    explicit MenuHost(CanvasView& view) : view_(view) {}

    std::shared_ptr<BoardController> board() const override { return view_.controller_.lock(); }
    QWidget* menuParent() override { return &view_; }
    Point toWorld(Point viewPoint) const override { return view_.camera().toWorld(viewPoint); }
    void pointerAt(Point world) override { view_.pointer_.pointerAt(world); }
    std::optional<UUID> connector(Point world) const override { return view_.connector(world); }
    std::vector<CanvasItem> selectedItems() const override { return view_.selectedItems(); }
    bool mediaEngineAvailable() const override { return view_.settings_.mediaEngineAvailable(); }
    void beginEditingText(const UUID& id) override { view_.beginEditingText(id); }
    void endTextEditing() override { view_.endTextEditing(); }
    void createTextItem(ItemKind kind, Point world) override { view_.createTextItem(kind, world); }
    void quickLookSelection() override { view_.quickLookSelection(); }
    void copy() override { view_.copy(); }
    void paste() override { view_.paste(); }
    void zoomToFit() override { view_.zoomToFit(true); }

private:
    CanvasView& view_;
};

// Shared ownership prolongs the life of the host, not of the view: its reference may be used only
// while the view exists.
std::shared_ptr<CanvasMenuHost> CanvasView::makeMenuHost() { return std::make_shared<MenuHost>(*this); }

void CanvasView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is built for the position within the view, but exec below needs the global one.
    std::unique_ptr<QMenu> shown = menu({static_cast<double>(event->pos().x()), static_cast<double>(event->pos().y())});
    if (!shown) return;
    // The menu's own loop may outlive the board; the menu is the view's child then.
    QPointer<QMenu> alive(shown.get());
    // Ownership is given up before the loop starts. If the view is destroyed meanwhile it deletes
    // its child menu, and a unique_ptr still holding it would delete it a second time.
    shown.release()->exec(event->globalPos());
    // The guarded pointer is null if the menu went with the view. Otherwise deletion waits for the
    // event loop, so events still pending for the menu are not cut short.
    if (alive) alive->deleteLater();
}

std::unique_ptr<QMenu> CanvasView::menu(Point viewPoint) { return menus_.menu(viewPoint); }

}  // namespace tesselwick
