/*
 * Maps key events and edit commands to changes on the board, and tells menus which commands are
 * available and how to title them. Key handlers return true for a key they claim, even when it has
 * no effect, and false for one left to others. Space spans two events: the press arms panning
 * through host flags, and the release reads them to decide on a quick look. Copy and paste go
 * through the system clipboard, where files take precedence over text.
 */
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include "Canvas/CanvasCommandTexts.h"
#include "Canvas/CanvasKeyHandler.h"
#include "System/PreviewPanel.h"

namespace tesselwick {

namespace {

using CanvasCommandTexts::qText;

constexpr Size kPastedNoteSize{200, 180};

// Every local file the clipboard offers, in its order.
std::vector<std::string> clipboardFiles(const QMimeData* data) {
    // Missing clipboard data gives an empty list, and web links are skipped, so callers need only
    // test for empty.
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

// Joins the two with a space, as "Undo" and "Move" into "Undo Move"; without a name the verb
// stands alone.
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

bool CanvasKeyHandler::keyPress(const QKeyEvent& event) {
    auto board = host_.board();
    if (!board) return false;
    const int key = event.key();
    const BoardDocument& document = board->document();
    if (key == Qt::Key_Space) {
        // Repeats are claimed but change nothing. Resetting the flags on them would forget a pan
        // made while Space is held, and the release would then open a quick look.
        if (!event.isAutoRepeat()) {
            host_.setSpaceHeld(true);
            host_.setSpaceUsedForPan(false);
            host_.setCursorShape(Qt::OpenHandCursor);
        }
        return true;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        board->deleteSelection();
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Escape works in two stages: the first press returns to the select tool, and the next one
        // clears the selection. A visible preview panel is closed in either case.
        if (board->tool.get() != CanvasTool::select)
            board->chooseTool(CanvasTool::select);
        else
            board->setSelection({});
        if (PreviewPanel* panel = PreviewPanel::existing(); panel && panel->isVisible()) panel->orderOut();
        return true;
    }
    if (key == Qt::Key_Return) {
        // Return needs exactly one selected item; with none or several it is claimed and does
        // nothing.
        if (board->selection().size() != 1) return true;
        const CanvasItem* item = document.find(*board->selection().begin());
        if (!item) return true;
        if (item->kind == ItemKind::file)
            board->open({item->id});
        else
            host_.beginEditingText(item->id);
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
    // Goes by the character typed, not the key's position. Lowercasing keeps the letters working
    // under Caps Lock, while Shift was already turned away above.
    if (auto tool = toolForLetter(event.text().toLower())) {
        board->chooseTool(*tool);
        return true;
    }
    return false;
}

void CanvasKeyHandler::nudge(int key, bool large) {
    auto board = host_.board();
    if (!board || board->selection().empty()) return;
    const double step = large ? kLargeNudgeStep : kNudgeStep;
    // Heights grow downwards, so Up is negative. With a step of 10, Left gives {-10, 0} and Down
    // gives {0, 10}.
    Size offset{0, 0};
    if (key == Qt::Key_Left) offset.width = -step;
    if (key == Qt::Key_Right) offset.width = step;
    if (key == Qt::Key_Up) offset.height = -step;
    if (key == Qt::Key_Down) offset.height = step;
    const IDSet ids = board->selection();
    const BoardDocument& document = board->document();
    board->perform(std::string(CanvasCommandTexts::nudge),
                   [&](Transaction& transaction) { document.move(ids, offset, transaction); });
}

bool CanvasKeyHandler::keyRelease(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Space || !host_.board()) return false;
    // A held key can send repeated releases; acting on one would end the pan while Space is still
    // down.
    if (event.isAutoRepeat()) return true;
    // The press went elsewhere, as a Space that closed the preview window did.
    if (!host_.spaceHeld()) return true;
    host_.setSpaceHeld(false);
    host_.setCursorShape(Qt::ArrowCursor);
    // Quick look opens only if no pan used this Space press, which mouseDown records through
    // setSpaceUsedForPan.
    if (!host_.spaceUsedForPan()) host_.quickLookSelection();
    return true;
}

void CanvasKeyHandler::perform(CanvasEditCommand command) {
    switch (command) {
        case CanvasEditCommand::undo:
            undo();
            break;
        case CanvasEditCommand::redo:
            redo();
            break;
        case CanvasEditCommand::selectAll:
            selectAll();
            break;
        case CanvasEditCommand::deleteItems:
            if (auto board = host_.board()) board->deleteSelection();
            break;
        case CanvasEditCommand::copy:
            copy();
            break;
        case CanvasEditCommand::paste:
            paste();
            break;
    }
}

CanvasCommandState CanvasKeyHandler::validate(CanvasEditCommand command) const {
    auto board = host_.board();
    // Without a board the document is null, so undo and redo come back disabled with their plain
    // titles.
    const BoardDocument* document = board ? &board->document() : nullptr;
    switch (command) {
        case CanvasEditCommand::undo:
            return {document && document->canUndo(),
                    namedTitle(CanvasCommandTexts::undo, document ? document->undoName() : std::nullopt)};
        case CanvasEditCommand::redo:
            return {document && document->canRedo(),
                    namedTitle(CanvasCommandTexts::redo, document ? document->redoName() : std::nullopt)};
        case CanvasEditCommand::selectAll:
            return {board != nullptr, qText(CanvasCommandTexts::selectAll)};
        case CanvasEditCommand::deleteItems:
            return {board && !board->selection().empty(), qText(CanvasCommandTexts::deleteItems)};
        case CanvasEditCommand::copy:
            return {board && !board->selection().empty(), qText(CanvasCommandTexts::copy)};
        case CanvasEditCommand::paste: {
            const QMimeData* data = QApplication::clipboard()->mimeData();
            // Accepts the same content as paste: local files or text.
            bool usable = !clipboardFiles(data).empty() || (data && data->hasText());
            return {board && usable, qText(CanvasCommandTexts::paste)};
        }
    }
    return {};
}

void CanvasKeyHandler::undo() {
    // Any open text editor is closed first, so it is not left on an item that the undo changes or
    // removes.
    host_.endTextEditing();
    if (auto board = host_.board()) board->undo();
}

void CanvasKeyHandler::redo() {
    host_.endTextEditing();
    if (auto board = host_.board()) board->redo();
}

void CanvasKeyHandler::selectAll() {
    auto board = host_.board();
    if (!board) return;
    const BoardDocument& document = board->document();
    IDSet ids;
    // Hidden items are left out, so the selection holds only what is on show.
    for (const auto& [id, item] : document.items())
        if (item.isSpatial() && !document.isHidden(id)) ids.insert(id);
    board->setSelection(std::move(ids));
}

void CanvasKeyHandler::copy() {
    QList<QUrl> urls;
    QStringList texts;
    for (const CanvasItem& item : host_.selectedItems()) {
        if (item.kind == ItemKind::file && item.path) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(*item.path)));
        if (traits(item.kind).inPlaceText == InPlaceText::body && item.text)
            texts.push_back(QString::fromStdString(*item.text));
    }
    // With nothing to copy, the clipboard keeps its earlier contents.
    if (urls.empty() && texts.empty()) return;
    auto data = std::make_unique<QMimeData>();
    // Files win over text: two files and a note selected together put only the two files on the
    // clipboard.
    if (!urls.empty()) {
        data->setUrls(urls);
        // File managers paste only what this type lists.
        QStringList lines{QStringLiteral("copy")};
        // The data is the word "copy" followed by one encoded URL per line.
        for (const QUrl& url : urls) lines.push_back(QString::fromUtf8(url.toEncoded()));
        data->setData(QStringLiteral("x-special/gnome-copied-files"), lines.join(QLatin1Char('\n')).toUtf8());
    } else {
        data->setText(texts.join(QStringLiteral("\n\n")));
    }
    // The clipboard takes ownership of the data, so the pointer is released rather than freed
    // here.
    QApplication::clipboard()->setMimeData(data.release());
}

void CanvasKeyHandler::paste() {
    auto board = host_.board();
    if (!board) return;
    const Point target = host_.pasteTarget();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Files are tried first, because a clipboard holding files may offer their paths as text too,
    // which would otherwise become a note.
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
    // One above the highest z, so the new note lies on top of the existing items.
    note.z = board->document().maxZ() + 1;
    note.text = text.toStdString();
    note.color = CanvasColor::yellow;
    board->perform(std::string(CanvasCommandTexts::paste), [&](Transaction& transaction) { transaction.set(note); });
    board->setSelection({note.id});
}

}  // namespace tesselwick
