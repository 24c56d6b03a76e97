#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "Model/BoardController.h"

class QKeyEvent;

namespace tesselwick {

// The Edit menu's commands on a canvas.
enum class CanvasEditCommand { undo, redo, selectAll, deleteItems, copy, paste };

struct CanvasCommandState {
    bool enabled = false;
    QString title;
};

// What the key handler needs of the canvas it serves.
class CanvasKeyHost {
public:
    virtual ~CanvasKeyHost() = default;
    // None once the board is gone: keys then go to the widget.
    virtual std::shared_ptr<BoardController> board() const = 0;
    virtual bool spaceHeld() const = 0;
    virtual void setSpaceHeld(bool held) = 0;
    virtual bool spaceUsedForPan() const = 0;
    virtual void setSpaceUsedForPan(bool used) = 0;
    virtual void setCursorShape(Qt::CursorShape shape) = 0;
    virtual void beginEditingText(const UUID& id) = 0;
    virtual void endTextEditing() = 0;
    virtual void quickLookSelection() = 0;
    // Selected items in reading order.
    virtual std::vector<CanvasItem> selectedItems() const = 0;
    // Where pasted items go: the pointer, else the middle of the view, in board points.
    virtual Point pasteTarget() const = 0;
};

// The canvas's keys and Edit commands: tools, nudges, Space for panning and
// previews, and the clipboard.
class CanvasKeyHandler {
public:
    explicit CanvasKeyHandler(CanvasKeyHost& host) : host_(host) {}

    // Whether the key was the canvas's; unhandled keys go on to the widget.
    bool keyPress(const QKeyEvent& event);
    bool keyRelease(const QKeyEvent& event);

    void perform(CanvasEditCommand command);
    // Whether the command's menu item is enabled, and its title.
    CanvasCommandState validate(CanvasEditCommand command) const;
    void copy();
    void paste();

    static constexpr double kNudgeStep = 5;
    static constexpr double kLargeNudgeStep = 50;

private:
    void nudge(int key, bool large);
    void selectAll();
    void undo();
    void redo();

    CanvasKeyHost& host_;
};

}  // namespace tesselwick
