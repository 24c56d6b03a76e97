#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <cmath>

#include "Canvas/CanvasInput.h"
#include "Canvas/CanvasTexts.h"
#include "Canvas/CanvasView.h"
#include "Canvas/InPlaceTextEditor.h"
#include "Canvas/QuietTransaction.h"
#include "Foundation/Numeric.h"
#include "Foundation/TextTrimming.h"

namespace tesselwick {

namespace {

bool isEditable(ItemKind kind) { return kind == ItemKind::region || kind == ItemKind::note || kind == ItemKind::label; }

// The UI family at `pixels` logical pixels: point sizes keep the fraction
// that pixel sizes would round away.
QFont editorFont(double pixels, QFont::Weight weight, int dpi) {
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

void CanvasView::beginEditingText(const UUID& id) {
    auto board = controller.lock();
    if (!board) return;
    const CanvasItem* item = board->document().find(id);
    if (!item || !isEditable(item->kind)) return;
    endTextEditing();
    editingID = id;
    auto* editor = new InPlaceTextEditor(this);
    editor->setPlainText(QString::fromStdString(item->text.value_or("")));
    editor->keyEquivalent = [this](QKeyEvent& event) { return performKeyEquivalent(event); };
    editor->command = [this](const char* name) { return textCommand(name); };
    editor->endEditing = [this] { endTextEditing(); };
    textEditor = editor;
    positionEditor();
    editor->show();
    rebindQuietly(id);
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
}

void CanvasView::endTextEditing() {
    if (!textEditor || !editingID) return;
    auto* editor = static_cast<InPlaceTextEditor*>(textEditor.data());
    std::string text = editor->toPlainText().toStdString();
    UUID id = *editingID;
    bool hadFocus = editor->hasFocus();
    textEditor = nullptr;
    editingID.reset();
    editor->detach();
    editor->hide();
    // Not deleted here: this may run inside the editor's own key or focus handler.
    editor->deleteLater();
    // When focus went elsewhere in the window, it stays there.
    if (hadFocus) setFocus(Qt::OtherFocusReason);
    commitText(id, text);
}

bool CanvasView::performKeyEquivalent(QKeyEvent& event) {
    const bool commit = textEditor && event.modifiers().testFlag(Qt::ControlModifier) &&
                        (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter);
    if (commit) endTextEditing();
    return commit;
}

void CanvasView::commitText(const UUID& id, const std::string& text) {
    auto board = controller.lock();
    if (!board) return;
    const BoardDocument& document = board->document();
    const CanvasItem* stored = document.find(id);
    if (!stored) return;
    std::string_view trimmed = trimmingWhitespaceAndNewlines(text);
    bool storedEmpty = !stored->text || stored->text->empty();
    switch (CanvasInput::textOutcome(stored->kind, trimmed.empty(), storedEmpty)) {
        case CanvasInput::TextOutcome::keepOld:
            reconfigureAll();
            return;
        case CanvasInput::TextOutcome::remove:
            board->perform(std::string(CanvasTexts::deleteItem),
                           [&](Transaction& transaction) { document.deleteItems({id}, transaction); });
            return;
        case CanvasInput::TextOutcome::store:
            break;
    }
    CanvasItem updated = *stored;
    updated.text = stored->kind == ItemKind::region ? std::string(trimmed) : text;
    if (stored->kind == ItemKind::label) {
        QFontMetricsF metrics(editorFont(24, QFont::DemiBold, logicalDpiY()));
        QRectF bounds = metrics.boundingRect(QRectF(0, 0, CanvasInput::kLabelWrapWidth, 10000), Qt::TextWordWrap,
                                             QString::fromStdString(text));
        updated.frame.size = CanvasInput::labelSize({bounds.width(), bounds.height()});
    }
    if (updated == *stored) {
        rebindQuietly(id);
        return;
    }
    std::string_view name = stored->kind == ItemKind::region ? CanvasTexts::renameRegion : CanvasTexts::editText;
    board->perform(std::string(name), [&](Transaction& transaction) { transaction.set(updated); });
}

void CanvasView::rebindQuietly(const UUID& id) {
    auto board = controller.lock();
    auto found = layersByID.find(id);
    if (!board || found == layersByID.end()) return;
    const CanvasItem* item = board->document().find(id);
    if (!item) return;
    QuietTransaction quiet;
    bind(found->second, *item);
}

bool CanvasView::textCommand(const char* command) {
    auto board = controller.lock();
    if (!board || !editingID) return false;
    const CanvasItem* item = board->document().find(*editingID);
    if (!item) return false;
    std::string_view name = command;
    if (name == "cancelOperation:") {
        endTextEditing();
        return true;
    }
    if (name == "insertNewline:" && item->kind != ItemKind::note) {
        endTextEditing();
        return true;
    }
    return false;
}

void CanvasView::positionEditor() {
    auto board = controller.lock();
    if (!board || !textEditor || !editingID) return;
    const CanvasItem* item = board->document().find(*editingID);
    if (!item) return;
    auto* editor = static_cast<InPlaceTextEditor*>(textEditor.data());
    Rect rect;
    double size = 0;
    QFont::Weight weight = QFont::DemiBold;
    QColor color = QWidget::palette().color(QPalette::WindowText);
    switch (item->kind) {
        case ItemKind::label:
            rect = CanvasInput::labelEditorRect(item->frame);
            size = 24;
            break;
        case ItemKind::note:
            rect = CanvasInput::noteEditorRect(item->frame);
            size = 15;
            weight = QFont::Normal;
            color = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.9f);
            break;
        default: {
            TitleSpace space = currentTitleSpace(*item);
            std::string title = item->text && !item->text->empty() ? *item->text : std::string(CanvasTexts::untitled);
            HeaderLayout layout = item->isCollapsed
                                      ? ItemLayer::ballHeaderLayout(title, item->frame.size, camera.zoom, space)
                                      : ItemLayer::openHeaderLayout(title, item->frame.size.width, camera.zoom, space);
            Rect row = ItemLayer::headerRowRect(*item, camera.zoom, space);
            rect = CanvasInput::groupTitleEditorRect(row, layout.scale, item->frame.size.width);
            size = 17 * layout.scale;
            break;
        }
    }
    editor->setGeometry(viewRect(camera.toView(rect)));
    editor->setFont(editorFont(size * camera.zoom, weight, logicalDpiY()));
    QPalette colors = editor->palette();
    colors.setColor(QPalette::Text, color);
    colors.setColor(QPalette::Base, Qt::transparent);
    editor->setPalette(colors);
}

}  // namespace tesselwick
