#pragma once

#include <QAction>
#include <array>
#include <functional>

#include "Canvas/CanvasView.h"

class QMenu;

namespace tesselwick {

// The Edit menu's Undo, Redo, Select All, Delete, Copy and Paste for the
// focused canvas. Delete has no key: the canvas's own key handling owns it.
// A focused text editor takes the same keys for its own undo and clipboard.
class CanvasEditActions {
public:
    static constexpr std::array<CanvasView::EditCommand, 6> kCommands{
        CanvasView::EditCommand::undo,        CanvasView::EditCommand::redo, CanvasView::EditCommand::selectAll,
        CanvasView::EditCommand::deleteItems, CanvasView::EditCommand::copy, CanvasView::EditCommand::paste};

    // `canvas` gives the canvas the commands act on, or null.
    CanvasEditActions(QObject* parent, std::function<CanvasView*()> canvas);

    QAction* action(CanvasView::EditCommand command) const;
    const std::array<QAction*, 6>& actions() const { return actions_; }
    // Retitles and enables the actions for the canvas as it is now.
    void refresh();
    // Adds the actions to the menu and refreshes them whenever it opens.
    void addTo(QMenu& menu);
    // While the menu is closed the keys always reach the canvas, which checks
    // the command before running it: the titles may be stale, the keys never.
    void enableKeys();

private:
    std::function<CanvasView*()> canvas_;
    std::array<QAction*, 6> actions_{};
};

}  // namespace tesselwick
