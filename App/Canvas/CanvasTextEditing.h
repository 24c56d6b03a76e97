#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "Canvas/Camera.h"
#include "Canvas/TitleSpaces.h"
#include "Model/BoardController.h"

class QKeyEvent;

namespace tesselwick {

// What in-place text editing needs of the canvas it serves.
class CanvasTextHost {
public:
    virtual ~CanvasTextHost() = default;
    // None once the board is gone: nothing is edited or stored then.
    virtual std::shared_ptr<BoardController> board() const = 0;
    // The canvas widget: the editor's parent, whose fonts, colours and focus it follows.
    virtual QWidget& canvasWidget() = 0;
    virtual const Camera& camera() const = 0;
    virtual TitleSpace titleSpace(const CanvasItem& group) const = 0;
    // Binds the item's layer again without animation, showing or hiding its text under the editor.
    virtual void rebindQuietly(const UUID& id) = 0;
    // Binds every layer again: the kept text shows once more.
    virtual void reconfigureAll() = 0;
};

// The editor laid over a note, label or group title while its text is
// edited, and how the typed text is stored when the edit ends.
class CanvasTextEditing {
public:
    explicit CanvasTextEditing(CanvasTextHost& host) : host_(host) {}

    // Ends any edit in progress first; nothing for an item without editable text.
    void begin(const UUID& id);
    // Stores the typed text as the item's kind asks.
    void end();
    // Lays the editor over its item under the current camera.
    void position();
    // Ctrl+Return commits the text being edited.
    bool performKeyEquivalent(QKeyEvent& event);

    const std::optional<UUID>& editingID() const { return editingID_; }
    const QPointer<QWidget>& editor() const { return editor_; }

private:
    bool command(const char* name);
    void commit(const UUID& id, const std::string& text);

    CanvasTextHost& host_;
    std::optional<UUID> editingID_;
    QPointer<QWidget> editor_;
};

}  // namespace tesselwick
