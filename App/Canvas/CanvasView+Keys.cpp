#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

#include "Canvas/CanvasCommandTexts.h"
#include "Canvas/CanvasView.h"
#include "System/PreviewPanel.h"

namespace tesselwick {

namespace {

using CanvasCommandTexts::qText;

constexpr Size kPastedNoteSize{200, 180};

// Every local file the clipboard offers, in its order.
std::vector<std::string> clipboardFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

QString namedTitle(std::string_view verb, const std::optional<std::string>& name) {
    if (!name) return qText(verb);
    return qText(verb) + QLatin1Char(' ') + QString::fromStdString(*name);
}

// The tool a plain letter picks, in the table's order.
std::optional<CanvasTool> toolForLetter(const QString& letter) {
    static constexpr std::pair<char, CanvasTool> kKeys[] = {
        {'v', CanvasTool::select}, {'h', CanvasTool::hand}, {'l', CanvasTool::lasso},    {'r', CanvasTool::region},
        {'n', CanvasTool::note},   {'t', CanvasTool::text}, {'c', CanvasTool::connector}};
    for (const auto& [key, tool] : kKeys)
        if (letter == QLatin1Char(key)) return tool;
    return std::nullopt;
}

bool isArrow(int key) { return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down; }

}  // namespace

void CanvasView::keyPressEvent(QKeyEvent* event) {
    if (handleKey(*event))
        event->accept();
    else
        LayerView::keyPressEvent(event);
}

bool CanvasView::handleKey(const QKeyEvent& event) {
    auto board = controller.lock();
    if (!board) return false;
    const int key = event.key();
    const BoardDocument& document = board->document();
    if (key == Qt::Key_Space) {
        if (!event.isAutoRepeat()) {
            spaceHeld = true;
            spaceUsedForPan = false;
            setCursor(Qt::OpenHandCursor);
        }
        return true;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        board->deleteSelection();
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (board->tool.get() != CanvasTool::select)
            board->tool.set(CanvasTool::select);
        else
            board->setSelection({});
        if (PreviewPanel* panel = PreviewPanel::existing(); panel && panel->isVisible()) panel->orderOut();
        return true;
    }
    if (key == Qt::Key_Return) {
        if (board->selection().size() != 1) return true;
        const CanvasItem* item = document.find(*board->selection().begin());
        if (!item) return true;
        if (item->kind == ItemKind::file)
            board->open({item->id});
        else
            beginEditingText(item->id);
        return true;
    }
    if (isArrow(key)) {
        if (key == Qt::Key_Down && event.modifiers().testFlag(Qt::ControlModifier))
            board->open(board->selection());
        else
            nudge(key, event.modifiers().testFlag(Qt::ShiftModifier));
        return true;
    }
    // Tool letters: no modifier but the keypad's (AltGr counts as held).
    if ((event.modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) != Qt::NoModifier) return false;
    if (auto tool = toolForLetter(event.text().toLower())) {
        board->tool.set(*tool);
        return true;
    }
    return false;
}

void CanvasView::nudge(int key, bool large) {
    auto board = controller.lock();
    if (!board || board->selection().empty()) return;
    const double step = large ? kLargeNudgeStep : kNudgeStep;
    Size offset{0, 0};
    if (key == Qt::Key_Left) offset.width = -step;
    if (key == Qt::Key_Right) offset.width = step;
    if (key == Qt::Key_Up) offset.height = -step;
    if (key == Qt::Key_Down) offset.height = step;
    const IDSet ids = board->selection();
    BoardDocument& document = board->document();
    board->perform(std::string(CanvasCommandTexts::nudge),
                   [&](Transaction& transaction) { document.move(ids, offset, transaction); });
}

void CanvasView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || !controller.lock()) {
        LayerView::keyReleaseEvent(event);
        return;
    }
    // X11 sends a release before every repeated press while the key is held.
    event->accept();
    if (event->isAutoRepeat()) return;
    spaceHeld = false;
    setCursor(Qt::ArrowCursor);
    if (!spaceUsedForPan) quickLookSelection();
}

bool CanvasView::performKeyEquivalent(QKeyEvent& event) {
    const bool commit = textEditor && event.modifiers().testFlag(Qt::ControlModifier) &&
                        (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter);
    if (commit) endTextEditing();
    return commit;
}

void CanvasView::perform(EditCommand command) {
    switch (command) {
        case EditCommand::undo:
            undo();
            break;
        case EditCommand::redo:
            redo();
            break;
        case EditCommand::selectAll:
            selectAll();
            break;
        case EditCommand::deleteItems:
            if (auto board = controller.lock()) board->deleteSelection();
            break;
        case EditCommand::copy:
            copy();
            break;
        case EditCommand::paste:
            paste();
            break;
    }
}

CanvasView::CommandState CanvasView::validate(EditCommand command) const {
    auto board = controller.lock();
    const BoardDocument* document = board ? &board->document() : nullptr;
    switch (command) {
        case EditCommand::undo:
            return {document && document->canUndo(),
                    namedTitle(CanvasCommandTexts::undo, document ? document->undoName() : std::nullopt)};
        case EditCommand::redo:
            return {document && document->canRedo(),
                    namedTitle(CanvasCommandTexts::redo, document ? document->redoName() : std::nullopt)};
        case EditCommand::selectAll:
            return {board != nullptr, qText(CanvasCommandTexts::selectAll)};
        case EditCommand::deleteItems:
            return {board && !board->selection().empty(), qText(CanvasCommandTexts::deleteItems)};
        case EditCommand::copy:
            return {board && !board->selection().empty(), qText(CanvasCommandTexts::copy)};
        case EditCommand::paste: {
            const QMimeData* data = QApplication::clipboard()->mimeData();
            bool usable = !clipboardFiles(data).empty() || (data && data->hasText());
            return {board && usable, qText(CanvasCommandTexts::paste)};
        }
    }
    return {};
}

void CanvasView::undo() {
    endTextEditing();
    if (auto board = controller.lock()) board->undo();
}

void CanvasView::redo() {
    endTextEditing();
    if (auto board = controller.lock()) board->redo();
}

void CanvasView::selectAll() {
    auto board = controller.lock();
    if (!board) return;
    const BoardDocument& document = board->document();
    IDSet ids;
    for (const auto& [id, item] : document.items())
        if (item.kind != ItemKind::connector && !document.isHidden(id)) ids.insert(id);
    board->setSelection(std::move(ids));
}

void CanvasView::sortInReadingOrder(std::vector<const CanvasItem*>& items) {
    std::sort(items.begin(), items.end(), [](const CanvasItem* a, const CanvasItem* b) {
        if (BoardDocument::readsBefore(*a, *b)) return true;
        if (BoardDocument::readsBefore(*b, *a)) return false;
        return a->id < b->id;
    });
}

std::vector<CanvasItem> CanvasView::selectedItems() const {
    std::vector<const CanvasItem*> found;
    auto board = controller.lock();
    if (!board) return {};
    for (const UUID& id : board->selection())
        if (const CanvasItem* item = board->document().find(id)) found.push_back(item);
    sortInReadingOrder(found);
    std::vector<CanvasItem> items;
    items.reserve(found.size());
    for (const CanvasItem* item : found) items.push_back(*item);
    return items;
}

void CanvasView::copy() {
    QList<QUrl> urls;
    QStringList texts;
    for (const CanvasItem& item : selectedItems()) {
        if (item.kind == ItemKind::file && item.path) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(*item.path)));
        if ((item.kind == ItemKind::note || item.kind == ItemKind::label) && item.text)
            texts.push_back(QString::fromStdString(*item.text));
    }
    if (urls.empty() && texts.empty()) return;
    auto data = std::make_unique<QMimeData>();
    if (!urls.empty()) {
        data->setUrls(urls);
        // File managers paste only what this type lists.
        QStringList lines{QStringLiteral("copy")};
        for (const QUrl& url : urls) lines.push_back(QString::fromUtf8(url.toEncoded()));
        data->setData(QStringLiteral("x-special/gnome-copied-files"), lines.join(QLatin1Char('\n')).toUtf8());
    } else {
        data->setText(texts.join(QStringLiteral("\n\n")));
    }
    QApplication::clipboard()->setMimeData(data.release());
}

void CanvasView::paste() {
    auto board = controller.lock();
    if (!board) return;
    const Size size = viewSize();
    const Point target = lastMouseWorld.value_or(camera.toWorld({size.width / 2, size.height / 2}));
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (auto paths = clipboardFiles(data); !paths.empty()) {
        board->addFiles(paths, target);
        return;
    }
    const QString text = data ? data->text() : QString();
    if (text.isEmpty()) return;
    CanvasItem note;
    note.id = UUID::random();
    note.kind = ItemKind::note;
    note.frame = Rect(target, kPastedNoteSize);
    note.z = board->document().maxZ() + 1;
    note.text = text.toStdString();
    note.color = CanvasColor::yellow;
    board->perform(std::string(CanvasCommandTexts::paste), [&](Transaction& transaction) { transaction.set(note); });
    board->setSelection({note.id});
}

}  // namespace tesselwick
