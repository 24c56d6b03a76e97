#pragma once

#include <QPlainTextEdit>
#include <functional>

namespace tesselwick {

// The plain text view laid over a note, label or group title while its text
// is edited. It hands keys and the end of editing to the canvas through the
// callbacks, which the canvas clears before it lets the editor go.
class InPlaceTextEditor final : public QPlainTextEdit {
public:
    explicit InPlaceTextEditor(QWidget* parent);

    // Asked before each key; true when the key was used.
    std::function<bool(QKeyEvent&)> keyEquivalent;
    // "cancelOperation:" (Escape) or "insertNewline:" (Return without Ctrl);
    // true when the canvas handled it.
    std::function<bool(const char*)> command;
    // Focus left the editor for good.
    std::function<void()> endEditing;

    void detach();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace tesselwick
