/*
 * A frameless, transparent text editor that offers each key to its owner before handling it as
 * text. A key goes first to keyEquivalent, then Escape and Return go to command, and whatever
 * neither takes reaches the base class. Losing focus ends the edit through endEditing, and detach
 * silences all three callbacks.
 */
#include "Canvas/InPlaceTextEditor.h"

#include <QKeyEvent>
#include <QTextDocument>

namespace tesselwick {

InPlaceTextEditor::InPlaceTextEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setBackgroundVisible(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setUndoRedoEnabled(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

void InPlaceTextEditor::detach() {
    keyEquivalent = nullptr;
    command = nullptr;
    endEditing = nullptr;
}

void InPlaceTextEditor::keyPressEvent(QKeyEvent* event) {
    if (keyEquivalent && keyEquivalent(*event)) {
        event->accept();
        return;
    }
    const char* name = nullptr;
    if (event->key() == Qt::Key_Escape)
        name = "cancelOperation:";
    else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
             !event->modifiers().testFlag(Qt::ControlModifier))
        name = "insertNewline:";
    // The callback may end the edit; the editor itself stays until the loop deletes it.
    if (name && command && command(name)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void InPlaceTextEditor::focusOutEvent(QFocusEvent* event) {
    // The base class handles the focus loss first, because endEditing may tear the edit down.
    QPlainTextEdit::focusOutEvent(event);
    // Switching windows or opening a menu keeps the edit going.
    Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    if (endEditing) endEditing();
}

}  // namespace tesselwick
