/*
 * Runs one in-place text edit at a time over a canvas item, from opening the editor to storing the
 * typed text. begin() sets the edited id and the editor, which position(), command() and end()
 * rely on. Leaving the editor by key, command or lost editing leads to end(), which clears that
 * state and hands the text to commit(). commit() looks the item up again and keeps the old text,
 * deletes the item or stores the new text through the board.
 */
#include "Canvas/CanvasTextEditing.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <cmath>

#include "Canvas/CanvasInput.h"
#include "Canvas/CanvasTexts.h"
#include "Canvas/InPlaceTextEditor.h"
#include "Canvas/ItemLayer.h"
#include "Foundation/Numeric.h"
#include "Foundation/TextTrimming.h"

namespace tesselwick {

namespace {

// The UI family at `pixels` logical pixels: point sizes keep the fraction
// that pixel sizes would round away.
QFont editorFont(double pixels, QFont::Weight weight, int dpi) {
    // A size that is not finite becomes 12, since clamping would let NaN through. Points are
    // pixels * 72 / dpi, so 24 pixels at 96 dpi give 18 points; a dpi of 0 counts as 1 to avoid
    // dividing by zero.
    QFont font(QGuiApplication::font().family());
    double safe = std::isfinite(pixels) ? std::clamp(pixels, 0.5, 4096.0) : 12;
    font.setPointSizeF(safe * 72 / std::max(dpi, 1));
    font.setWeight(weight);
    return font;
}

QRect viewRect(const Rect& r) {
    return QRect(clampToInt(std::round(r.minX())), clampToInt(std::round(r.minY())),
                 clampToInt(std::round(r.size.width)), clampToInt(std::round(r.size.height)));
}

}  // namespace

void CanvasTextEditing::begin(const UUID& id) {
    auto board = host_.board();
    if (!board) return;
    const CanvasItem* item = board->document().find(id);
    if (!item || traits(item->kind).inPlaceText == InPlaceText::none) return;
    end();
    // Set before position(), which returns early unless both the id and the editor are there.
    editingID_ = id;
    auto* editor = new InPlaceTextEditor(&host_.canvasWidget());
    editor->setPlainText(QString::fromStdString(item->text.value_or("")));
    editor->keyEquivalent = [this](QKeyEvent& event) { return performKeyEquivalent(event); };
    editor->command = [this](const char* name) { return command(name); };
    editor->endEditing = [this] { end(); };
    editor_ = editor;
    // Placed before it is shown, so that it does not appear first at a default spot.
    position();
    editor->show();
    host_.rebindQuietly(id);
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
}

// Does nothing when no edit runs, so repeated calls are harmless. Text, id and focus are read out
// first, because the members are cleared before the editor is touched: if detaching, hiding or
// moving focus calls back into end(), that call returns at the first line and the text is
// committed once.
void CanvasTextEditing::end() {
    if (!editor_ || !editingID_) return;
    auto* editor = static_cast<InPlaceTextEditor*>(editor_.data());
    std::string text = editor->toPlainText().toStdString();
    UUID id = *editingID_;
    bool hadFocus = editor->hasFocus();
    editor_ = nullptr;
    editingID_.reset();
    editor->detach();
    editor->hide();
    // Not deleted here: this may run inside the editor's own key or focus handler.
    editor->deleteLater();
    // When focus went elsewhere in the window, it stays there.
    if (hadFocus) host_.canvasWidget().setFocus(Qt::OtherFocusReason);
    // Comes last, when editor_ and editingID_ are already empty, so whatever the board's change
    // sets off finds no edit in progress.
    commit(id, text);
}

// Returns true when the key was used up. Without an open editor the same key is left to others.
bool CanvasTextEditing::performKeyEquivalent(QKeyEvent& event) {
    const bool commit = editor_ && event.modifiers().testFlag(Qt::ControlModifier) &&
                        (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter);
    if (commit) end();
    return commit;
}

// Works from the item as it is stored now: if the board or the item went away during the edit, the
// typed text is dropped.
void CanvasTextEditing::commit(const UUID& id, const std::string& text) {
    auto board = host_.board();
    if (!board) return;
    const BoardDocument& document = board->document();
    const CanvasItem* stored = document.find(id);
    if (!stored) return;
    // Text made only of blanks and line breaks counts as empty. The view points into `text`, so it
    // must not outlive it.
    std::string_view trimmed = trimmingWhitespaceAndNewlines(text);
    bool storedEmpty = !stored->text || stored->text->empty();
    switch (CanvasInput::textOutcome(stored->kind, trimmed.empty(), storedEmpty)) {
        case CanvasInput::TextOutcome::keepOld:
            // Nothing is written to the document here; binding again brings back the text that was
            // hidden under the editor.
            host_.reconfigureAll();
            return;
        case CanvasInput::TextOutcome::remove:
            board->perform(std::string(CanvasTexts::deleteItem),
                           [&](Transaction& transaction) { document.deleteItems({id}, transaction); });
            return;
        case CanvasInput::TextOutcome::store:
            break;
    }
    CanvasItem updated = *stored;
    // A region title loses its surrounding blanks, while notes and labels keep them: " Plan " is
    // stored as "Plan" for a region and unchanged for a label.
    updated.text = stored->kind == ItemKind::region ? std::string(trimmed) : text;
    if (stored->kind == ItemKind::label) {
        // Measured with the size and weight position() gives a label at zoom 1, so the stored
        // frame does not depend on the zoom during the edit. The height of 10000 leaves room for
        // wrapped lines.
        QFontMetricsF metrics(editorFont(24, QFont::DemiBold, host_.canvasWidget().logicalDpiY()));
        QRectF bounds = metrics.boundingRect(QRectF(0, 0, CanvasInput::kLabelWrapWidth, 10000), Qt::TextWordWrap,
                                             QString::fromStdString(text));
        updated.frame.size = CanvasInput::labelSize({bounds.width(), bounds.height()});
    }
    // An unchanged item is not performed on the board, so opening and closing the editor leaves no
    // edit behind; the layer still has to show its text again.
    if (updated == *stored) {
        host_.rebindQuietly(id);
        return;
    }
    std::string_view name = stored->kind == ItemKind::region ? CanvasTexts::renameRegion : CanvasTexts::editText;
    board->perform(std::string(name), [&](Transaction& transaction) { transaction.set(updated); });
}

// Takes the editor's command names and returns true when it ended the edit. Cancelling goes
// through end() too, so it stores the typed text rather than discarding it.
bool CanvasTextEditing::command(const char* name) {
    auto board = host_.board();
    if (!board || !editingID_) return false;
    const CanvasItem* item = board->document().find(*editingID_);
    if (!item) return false;
    std::string_view command = name;
    if (command == "cancelOperation:") {
        end();
        return true;
    }
    // In a note a new line is part of the text, so false leaves the key to the editor.
    if (command == "insertNewline:" && item->kind != ItemKind::note) {
        end();
        return true;
    }
    return false;
}

// Has to run again after each camera change, because geometry and font size both depend on the
// camera.
void CanvasTextEditing::position() {
    auto board = host_.board();
    if (!board || !editor_ || !editingID_) return;
    const CanvasItem* item = board->document().find(*editingID_);
    if (!item) return;
    auto* editor = static_cast<InPlaceTextEditor*>(editor_.data());
    const Camera& camera = host_.camera();
    Rect rect;
    double size = 0;
    QFont::Weight weight = QFont::DemiBold;
    QColor color = host_.canvasWidget().palette().color(QPalette::WindowText);
    switch (item->kind) {
        case ItemKind::label:
            rect = CanvasInput::labelEditorRect(item->frame);
            size = 24;
            break;
        case ItemKind::note:
            rect = CanvasInput::noteEditorRect(item->frame);
            size = 15;
            weight = QFont::Normal;
            // A note's text has a fixed dark colour instead of the palette's window text colour.
            color = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.9f);
            break;
        case ItemKind::region: {
            TitleSpace space = host_.titleSpace(*item);
            std::string title = item->text && !item->text->empty() ? *item->text : std::string(CanvasTexts::untitled);
            // The title's scale depends on whether the group is a ball or open, and on zoom and
            // free space, so the editor asks the layer's own layout for it.
            HeaderLayout layout = item->isCollapsed
                                      ? ItemLayer::ballHeaderLayout(title, item->frame.size, camera.zoom, space)
                                      : ItemLayer::openHeaderLayout(title, item->frame.size.width, camera.zoom, space);
            Rect row = ItemLayer::headerRowRect(*item, camera.zoom, space);
            rect = CanvasInput::groupTitleEditorRect(row, layout.scale, item->frame.size.width);
            size = 17 * layout.scale;
            break;
        }
        case ItemKind::file:
        case ItemKind::connector:
            return;  // never edited in place
    }
    editor->setGeometry(viewRect(camera.toView(rect)));
    // Sizes above are in canvas units; a label's 24 at zoom 0.5 is edited at 12 pixels.
    editor->setFont(editorFont(size * camera.zoom, weight, host_.canvasWidget().logicalDpiY()));
    QPalette colors = editor->palette();
    colors.setColor(QPalette::Text, color);
    colors.setColor(QPalette::Base, Qt::transparent);
    editor->setPalette(colors);
}

}  // namespace tesselwick
