/*
 * Drives a CanvasView with key events, edit commands and clipboard contents, then checks the tool,
 * selection, document, preview panel and clipboard that result. All tests but the desktop-entry
 * one open their board with openActive; that one builds the controller and view itself, because it
 * swaps in the real workspace. Input goes in through the fixture's helpers or as hand-made Qt
 * events, and results are read back from the controller, the fake workspace or the system
 * clipboard. The clipboard and the preview panel live outside the board, so tests put them into a
 * known state before they rely on them. Saving runs on the fixture's loop, which a test moves
 * forward by hand.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QDBusConnection>
#include <QTest>

#include "Canvas/CanvasEditActions.h"
#include "CommandsFixture.h"
#include "System/DesktopWorkspace.h"
#include "System/PreviewPanel.h"

namespace tesselwick::testing {

// Adds the preview panel to the command fixture. The panel is reached through a static accessor
// and not through the view, so closing a board does not by itself hide it.
class CanvasKeys : public CommandsFixture {
public:
    // A panel left open here would still count as shown to previewShown() in a later test of the
    // same process. existing() is null when no test has opened a preview yet, hence the check.
    void TearDown() override {
        if (PreviewPanel* panel = PreviewPanel::existing()) panel->orderOut();
    }
    // A panel that was never created counts as not shown. The null test has to come first, since
    // the early assertions run before a preview has been opened.
    static bool previewShown() { return PreviewPanel::existing() && PreviewPanel::existing()->isVisible(); }
};

// Space has two meanings: held, it turns the pointer into a hand for panning; pressed and released
// without a pan, it toggles the preview. The test walks one view through repeats, a pan, two plain
// taps and a selection without files, so each stage starts from the state the one before left
// behind.
TEST_F(CanvasKeys, SpaceRepeatsChangeNothingAndAReleaseWithoutPanPreviews) {
    openActive({file(1, Rect(0, 0, 200, 214)), note(2, Rect(400, 0, 200, 180))});
    select({1});
    key(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_TRUE(viewPointer().spaceHeld());
    EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
    // X11 sends held keys as release-press pairs, all marked as repeats.
    viewPointer().setSpaceUsedForPan(true);
    // The cross serves as a marker. A repeat handled as a real press would bring back the open
    // hand, and one handled as a real release the arrow, so an unchanged cross shows that neither
    // path ran.
    view->setCursor(Qt::CrossCursor);
    // The release comes first in each pair, as it does on X11. Were it taken as real, Space would
    // count as let go in the middle of a hold.
    for (int i = 0; i < 3; ++i) {
        keyUp(Qt::Key_Space, Qt::NoModifier, " ", true);
        key(Qt::Key_Space, Qt::NoModifier, " ", true);
    }
    EXPECT_TRUE(viewPointer().spaceHeld());
    EXPECT_TRUE(viewPointer().spaceUsedForPan());
    EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);
    EXPECT_FALSE(previewShown());

    // A pan while Space is held: no preview on release.
    press({500, 500});
    // The pointer travels 20 points between press and release, which makes this a drag and not a
    // click.
    moveTo({520, 500});
    release({520, 500});
    keyUp(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_FALSE(viewPointer().spaceHeld());
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(previewShown());

    // Down and up without a pan toggles the preview.
    key(Qt::Key_Space, Qt::NoModifier, " ");
    // The pan flag from the stage above must be gone by this release, or the preview would stay
    // closed.
    keyUp(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_TRUE(previewShown());
    key(Qt::Key_Space, Qt::NoModifier, " ");
    keyUp(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_FALSE(previewShown());

    // Only notes selected: nothing to preview.
    select({2});
    key(Qt::Key_Space, Qt::NoModifier, " ");
    keyUp(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_FALSE(previewShown());
}

// Escape works in steps. With the lasso active, the first press returns to the select tool and
// keeps the selection; with select already active, the second press clears the selection. The
// preview closes both times, so it is reopened in between.
TEST_F(CanvasKeys, EscapeLeavesTheToolThenClearsTheSelectionAndClosesThePreview) {
    openActive({file(1, Rect(0, 0, 200, 214))});
    select({1});
    controller->tool.set(CanvasTool::lasso);
    view->quickLookSelection();
    ASSERT_TRUE(previewShown());
    key(Qt::Key_Escape);
    EXPECT_EQ(controller->tool.get(), CanvasTool::select);
    EXPECT_EQ(controller->selection(), ids({1}));
    EXPECT_FALSE(previewShown());
    view->quickLookSelection();
    key(Qt::Key_Escape);
    EXPECT_TRUE(controller->selection().empty());
    EXPECT_FALSE(previewShown());
}

TEST_F(CanvasKeys, ReturnOpensOneFileOrEditsOneTextAndIgnoresOtherSelections) {
    openActive({file(1, Rect(0, 0, 200, 214)), note(2, Rect(400, 0, 200, 180)), note(3, Rect(700, 0, 200, 180)),
                connector(4, 2, 3)});
    // opened lists the calls the fake workspace should have recorded, and edits says whether a
    // text editor should be open after the key.
    struct Case {
        const char* name;
        std::initializer_list<int> selection;
        std::vector<std::string> opened;
        bool edits;
    };
    const Case cases[] = {
        {"one file card", {1}, {"open /files/1.txt"}, false},
        {"one note", {2}, {}, true},
        {"two notes", {2, 3}, {}, false},
        {"one connector", {4}, {}, false},
        {"nothing", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake workspace collects calls until it is cleared, so without this the open from the
        // first row would show up in the rows after it.
        workspace->calls.clear();
        select(c.selection);
        key(Qt::Key_Return, Qt::NoModifier, "\r");
        EXPECT_EQ(workspace->calls, c.opened);
        EXPECT_EQ(view->textEditor() != nullptr, c.edits);
        // Closes the editor opened by the one-note row; the rows after it expect none. In the
        // other rows there is nothing to end.
        view->endTextEditing();
    }
}

// An arrow moves the selection 5 points, with Shift 50, and y grows downwards. From {400, 0}, Left
// gives 395, Shift-Right 450, Up y = -5 and Shift-Alt-Up y = -50. Ctrl, Alt and the keypad flag
// leave the step as it is, except that Ctrl with Down opens the selection.
TEST_F(CanvasKeys, ArrowsNudgeTheSelectionAndCtrlDownOpensIt) {
    openActive({file(1, Rect(0, 0, 200, 214)), note(2, Rect(400, 0, 200, 180))});
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        Point expected;
    };
    const Case cases[] = {
        {"Shift-Right", Qt::Key_Right, Qt::ShiftModifier, {450, 0}},
        {"Ctrl-Left nudges like the plain arrow", Qt::Key_Left, Qt::ControlModifier, {395, 0}},
        {"Up", Qt::Key_Up, Qt::NoModifier, {400, -5}},
        {"Down", Qt::Key_Down, Qt::KeypadModifier, {400, 5}},
        {"Shift-Alt-Up", Qt::Key_Up, Qt::ShiftModifier | Qt::AltModifier, {400, -50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select({2});
        key(c.key, c.modifiers);
        EXPECT_EQ(item(2).frame.origin, c.expected);
        EXPECT_EQ(undoName(), "Nudge");
        // Puts the note back at {400, 0} for the next row, and shows that a single undo takes back
        // the whole nudge.
        controller->undo();
        EXPECT_EQ(item(2).frame.origin, (Point{400, 0}));
    }
    // With a file and a note selected, Ctrl+Down opens the file alone. The card's origin is
    // checked as well, since the same key must not also nudge.
    select({1, 2});
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(workspace->calls, std::vector<std::string>{"open /files/1.txt"});
    EXPECT_EQ(item(1).frame.origin, (Point{0, 0}));

    // An empty selection: nothing moves, and the key stops here.
    select({});
    // The event is built here and not sent through key(), because its accepted flag has to be read
    // afterwards. An ignored arrow would travel on to the parent widget.
    QKeyEvent arrow(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &arrow);
    EXPECT_TRUE(arrow.isAccepted());
    // The nudges above were all undone, so an undo step found here could only come from this key
    // press.
    EXPECT_FALSE(controller->document().canUndo());
}

TEST_F(CanvasKeys, DeleteKeysRemoveTheSelectionWithAnyModifier) {
    for (auto [code, modifiers] : {std::pair{Qt::Key_Backspace, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                   std::pair{Qt::Key_Delete, Qt::KeyboardModifiers(Qt::NoModifier)}}) {
        // The board is opened anew for each key, as the round before has deleted the note.
        openActive({note(1, Rect(0, 0, 200, 180))});
        select({1});
        key(code, modifiers);
        EXPECT_EQ(controller->document().find(id(1)), nullptr);
    }
}

// Checks both halves of a letter key: the tool it picks and whether the event is accepted. A row
// without a tool expects the current tool to stay and the event to be left unaccepted, so that
// shortcuts and parent widgets can still have it.
TEST_F(CanvasKeys, PlainLettersPickToolsAndModifiedOnesPassOn) {
    openActive({});
    struct Case {
        QString text;
        Qt::KeyboardModifiers modifiers;
        std::optional<CanvasTool> tool;
    };
    const Case cases[] = {
        {"h", Qt::NoModifier, CanvasTool::hand},
        {"l", Qt::NoModifier, CanvasTool::lasso},
        {"r", Qt::NoModifier, CanvasTool::region},
        {"n", Qt::NoModifier, CanvasTool::note},
        {"t", Qt::NoModifier, CanvasTool::text},
        {"c", Qt::NoModifier, CanvasTool::connector},
        {"V", Qt::NoModifier, CanvasTool::select},  // Caps Lock
        {"n", Qt::KeypadModifier, CanvasTool::note},
        {"V", Qt::ShiftModifier, std::nullopt},
        {"v", Qt::ControlModifier, std::nullopt},
        {"l", Qt::GroupSwitchModifier, std::nullopt},  // AltGr
        {"x", Qt::NoModifier, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(c.modifiers.toInt()));
        // The starting tool must differ from the expected one, or a key that did nothing would
        // pass. The rows start from hand, except the "h" row, which starts from select.
        controller->tool.set(CanvasTool::hand);
        if (c.tool == CanvasTool::hand) controller->tool.set(CanvasTool::select);
        const CanvasTool before = controller->tool.get();
        // The key code is derived from the letter: "h" lies 7 after 'a', so Key_A + 7 is Key_H.
        // The text keeps its case, so the Caps Lock row sends Key_V with "V" and no Shift
        // modifier.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c.text.toLower()[0].unicode() - 'a'), c.modifiers, c.text);
        QCoreApplication::sendEvent(view.get(), &press);
        EXPECT_EQ(controller->tool.get(), c.tool.value_or(before));
        EXPECT_EQ(press.isAccepted(), c.tool.has_value());
    }
}

// performKeyEquivalent returns true when it used the key. Plain Return is refused and leaves the
// editor open, Ctrl+Return ends the editing, and the same event is refused once there is no editor
// left to commit.
TEST_F(CanvasKeys, CtrlReturnCommitsTheTextBeingEdited) {
    openActive({note(1, Rect(0, 0, 200, 180))});
    view->beginEditingText(id(1));
    ASSERT_TRUE(view->textEditor());
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_FALSE(view->performKeyEquivalent(plain));
    QKeyEvent commit(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier, "\r");
    EXPECT_TRUE(view->performKeyEquivalent(commit));
    EXPECT_FALSE(view->textEditor());
    EXPECT_FALSE(view->performKeyEquivalent(commit));
}

// --- Edit commands ---

using EditCommand = CanvasView::EditCommand;

TEST_F(CanvasKeys, ValidationEnablesAndTitlesTheEditCommands) {
    openActive({note(1, Rect(0, 0, 200, 180))});
    // Joins title and enabled state into one string, such as "Redo (off)", so a whole set of
    // commands can be compared at once and a failure reads easily.
    auto state = [&](EditCommand command) {
        auto s = view->validate(command);
        return s.title.toStdString() + (s.enabled ? "" : " (off)");
    };
    // The strings follow the order of kCommands, so the expected lists depend on that order too.
    auto all = [&] {
        std::vector<std::string> result;
        for (EditCommand command : CanvasEditActions::kCommands) result.push_back(state(command));
        return result;
    };
    QApplication::clipboard()->clear();
    EXPECT_EQ(all(), (std::vector<std::string>{"Undo (off)", "Redo (off)", "Select All", "Delete (off)", "Copy (off)",
                                               "Paste (off)"}));
    // One step for each command that should wake up: the selection enables Delete and Copy, the
    // nudge gives Undo something to name, and the marker text makes Paste possible. Redo stays
    // off, since nothing has been undone.
    select({1});
    key(Qt::Key_Right);
    markClipboard();
    EXPECT_EQ(all(), (std::vector<std::string>{"Undo Nudge", "Redo (off)", "Select All", "Delete", "Copy", "Paste"}));
    view->perform(EditCommand::undo);
    // The nudge was the sole undo step, so undoing it turns Undo off and moves its name over to
    // Redo.
    EXPECT_EQ(state(EditCommand::undo), "Undo (off)");
    EXPECT_EQ(state(EditCommand::redo), "Redo Nudge");
    view->perform(EditCommand::paste);
    EXPECT_EQ(state(EditCommand::undo), "Undo Paste");

    // Paste wants a file URL or plain text: HTML alone or a web link's text only as text.
    auto html = new QMimeData;
    html->setHtml("<b>bold</b>");
    setClipboard(html);
    EXPECT_EQ(state(EditCommand::paste), "Paste (off)");
    auto files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile("/files/9.txt")});
    setClipboard(files);
    EXPECT_EQ(state(EditCommand::paste), "Paste");

    // Without a controller everything is off.
    controller.reset();
    // The view outlives its controller here, so validate() has to answer for a canvas without a
    // document.
    for (EditCommand command : CanvasEditActions::kCommands) EXPECT_FALSE(view->validate(command).enabled);
}

TEST_F(CanvasKeys, CtrlZReachesTheCanvasThroughTheEditActions) {
    openActive({note(1, Rect(0, 0, 200, 180))});
    view->activateWindow();
    // Qt delivers shortcuts to the active window, so the key clicks below would do nothing if they
    // came before activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    CanvasView* canvas = view.get();
    CanvasEditActions actions(view.get(), [canvas] { return canvas; });
    for (QAction* action : actions.actions()) view->addAction(action);
    // The menu is never popped up. Its aboutToShow and aboutToHide signals are invoked by name
    // instead, which runs the handlers connected to them without a visible popup.
    QMenu menu;
    actions.addTo(menu);
    select({1});
    key(Qt::Key_Right);
    ASSERT_EQ(item(1).frame.origin, (Point{5, 0}));
    // Titles follow the canvas when the menu opens.
    QMetaObject::invokeMethod(&menu, "aboutToShow");
    EXPECT_EQ(actions.action(EditCommand::undo)->text(), "Undo Nudge");
    EXPECT_TRUE(actions.action(EditCommand::undo)->isEnabled());
    EXPECT_FALSE(actions.action(EditCommand::redo)->isEnabled());
    // Redo was off while the menu counted as open, and Qt ignores the shortcut of a disabled
    // action. The closing has to be played as well, since Redo's keys must work again after the
    // undo below.
    QMetaObject::invokeMethod(&menu, "aboutToHide");

    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(item(1).frame.origin, (Point{0, 0}));
    // Redo's keys are the platform's.
    QTest::keySequence(view.get(), actions.action(EditCommand::redo)->shortcut());
    EXPECT_EQ(item(1).frame.origin, (Point{5, 0}));
    // The action carries no shortcut of its own; the Delete and Backspace keys reach the canvas as
    // ordinary key presses.
    EXPECT_TRUE(actions.action(EditCommand::deleteItems)->shortcut().isEmpty());
}

TEST_F(CanvasKeys, UndoDuringAPreviewRevertsItAndSchedulesNoSaveOfItsOwn) {
    openActive({note(1, Rect(0, 0, 200, 180))});
    // A preview whose layout is the newest edit.
    controller->perform("Lay Out", [&](Transaction& t) { t.update(id(1), [](CanvasItem& i) { i.frame.origin = {90, 90}; }); });
    // Entered after the edit, so the layout is already on the undo stack and the undo below takes
    // it back.
    controller->enterPreview("Previewing");
    ASSERT_TRUE(controller->savesSuspended());
    // Lets whatever is still due run before the record of writes is cleared. What writes() returns
    // later then comes from the undo and not from the setup.
    loop->advance(5);
    clearWrites();
    view->perform(EditCommand::undo);
    EXPECT_FALSE(controller->organizeState.get().isPreview());
    EXPECT_FALSE(controller->savesSuspended());
    EXPECT_EQ(item(1).frame.origin, (Point{0, 0}));
    // Saves are no longer suspended, so moving the loop on has to write the restored item.
    loop->advance(5);
    const auto saved = writes();
    EXPECT_NE(std::find(saved.begin(), saved.end(), "item 1"), saved.end());

    // Nothing left to undo: the preview is dropped and nothing is saved.
    controller->enterPreview("Previewing");
    clearWrites();
    // The undo stack is empty by now. The call must still end the preview, or saves would stay
    // suspended.
    controller->undo();
    EXPECT_FALSE(controller->savesSuspended());
    loop->advance(5);
    EXPECT_TRUE(writes().empty());
}

// --- Clipboard ---

TEST_F(CanvasKeys, CopyWritesFileURLsOrElseTheTextsInReadingOrder) {
    // An empty note still adds its place to the joined text: "Note 3", the blank-line separator,
    // then nothing, which gives "Note 3\n\n".
    CanvasItem empty = note(5, Rect(0, 900, 200, 180));
    empty.text = "";
    openActive({file(1, Rect(0, 0, 200, 214)), note(2, Rect(400, 300, 200, 180)), note(3, Rect(400, 0, 200, 180)),
                region(4, Rect(2000, 0, 400, 400)), empty, label(6, Rect(400, 600, 260, 36))});
    struct Case {
        const char* name;
        std::initializer_list<int> selection;
        QStringList formats;
        QString text;
    };
    const QString uri = "file:///files/1.txt";
    // Texts are ordered by position and not by id or selection order: note 3 at y = 0 comes before
    // note 2 at y = 300 and label 6 at y = 600. A selected file card takes precedence over the
    // texts.
    const Case cases[] = {
        {"file card and note: the file only", {1, 2}, {"text/uri-list", "x-special/gnome-copied-files"}, {}},
        {"two notes, top first", {2, 3}, {"text/plain"}, "Note 3\n\nNote 2"},
        {"an empty text counts", {3, 5}, {"text/plain"}, "Note 3\n\n"},
        {"a label's text as a note's", {6, 3}, {"text/plain"}, "Note 3\n\nNote 6"},
        {"a group alone: untouched", {4}, {"text/plain"}, "marker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces what the previous row copied. In the last row, finding the marker again proves
        // that copying a lone group leaves the clipboard untouched.
        markClipboard();
        select(c.selection);
        view->perform(EditCommand::copy);
        const QMimeData* data = clipboard();
        EXPECT_EQ(data->formats(), c.formats);
        if (c.formats.contains("text/plain")) {
            EXPECT_EQ(data->text(), c.text);
        }
        if (c.formats.contains("text/uri-list")) {
            EXPECT_EQ(data->urls(), QList<QUrl>{QUrl(uri)});
            // GNOME file managers read this format: the word "copy", a line break, then the URIs.
            // It tells them that a paste should copy the file and not move it.
            EXPECT_EQ(data->data("x-special/gnome-copied-files"), QByteArray("copy\n") + uri.toUtf8());
        }
    }
}

TEST_F(CanvasKeys, PasteAddsFilesFirstElseATextNoteAtThePointer) {
    QTemporaryDir folder;
    const QString pastedFile = folder.filePath("pasted.txt");
    QFile write(pastedFile);
    ASSERT_TRUE(write.open(QIODevice::WriteOnly));
    write.close();
    openActive({});
    // Text before the pointer ever moved: the note's corner is the view's centre.
    QApplication::clipboard()->setText("hello");
    view->perform(EditCommand::paste);
    ASSERT_EQ(controller->selection().size(), 1u);
    const CanvasItem pasted = *controller->document().find(*controller->selection().begin());
    EXPECT_EQ(pasted.kind, ItemKind::note);
    EXPECT_EQ(pasted.frame, Rect(540, 300, 200, 180));
    EXPECT_EQ(pasted.text, "hello");
    EXPECT_EQ(pasted.color, CanvasColor::yellow);
    EXPECT_EQ(undoName(), "Paste");

    // Files and text: the files, where the pointer last was, even after it left.
    hover({10, 20});
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view.get(), &leave);
    auto both = new QMimeData;
    both->setUrls({QUrl::fromLocalFile(pastedFile), QUrl("https://example.com/page")});
    both->setText("ignored");
    setClipboard(both);
    const std::size_t before = controller->document().items().size();
    view->perform(EditCommand::paste);
    // Exactly one item is added: neither the web address nor the text that came with the local
    // file makes a second one.
    ASSERT_EQ(controller->document().items().size(), before + 1);
    const std::string path = pastedFile.toStdString();
    ASSERT_TRUE(controller->document().itemByPath().contains(path));
    EXPECT_EQ(controller->document().find(controller->document().itemByPath().at(path))->frame.origin,
              (Point{10, 20}));

    // HTML alone and an empty text: nothing.
    for (bool html : {true, false}) {
        auto data = new QMimeData;
        if (html) data->setHtml("<p>x</p>");
        else data->setText("");
        setClipboard(data);
        view->perform(EditCommand::paste);
        EXPECT_EQ(controller->document().items().size(), before + 1);
    }
}

TEST_F(CanvasKeys, SelectAllTakesEverythingButConnectorsAndHiddenItems) {
    // Collapsing group 3 hides note 5 inside it, while the group itself can still be selected.
    // Connector 4 is left out for its kind, so 1, 2 and 3 remain.
    CanvasItem folded = region(3, Rect(0, 400, 400, 300));
    folded.isCollapsed = true;
    openActive({note(1, Rect(0, 0, 200, 180)), note(2, Rect(300, 0, 200, 180)), connector(4, 1, 2), folded,
                note(5, Rect(20, 450, 200, 180), id(3))});
    view->perform(EditCommand::selectAll);
    EXPECT_EQ(controller->selection(), ids({1, 2, 3}));
}

// Return, Ctrl+Down and the menu's "Open" on a desktop entry reach the launch
// guard of the real workspace, which shows the folder instead of running it.
TEST_F(CanvasKeys, OpeningADesktopEntryShowsItsFolder) {
    QTemporaryDir folder;
    const QString entry = folder.filePath("tool.desktop");
    QFile write(entry);
    ASSERT_TRUE(write.open(QIODevice::WriteOnly));
    // If this entry were launched, its command would create a file named "ran", which the last
    // check looks for.
    write.write("[Desktop Entry]\nType=Application\nExec=touch ran\n");
    write.close();
    QList<QUrl> opened;
    // The opener is replaced by a recorder that reports success, so no program starts. The
    // connection object merely refers to a D-Bus connection by name and does not open one.
    canvasWorkspace = std::make_shared<DesktopWorkspace>(QDBusConnection(QStringLiteral("none")),
                                                         [&](const QUrl& url) {
                                                             opened << url;
                                                             return true;
                                                         });
    CanvasItem card = file(1, Rect(0, 0, 200, 214));
    card.path = entry.toStdString();
    seed({card});
    ControllerServices real = services();
    // The controller and the view take their services separately, so both must be given the real
    // workspace before they are built.
    real.workspace = canvasWorkspace;
    controller = BoardController::make(record, store, real);
    view = std::make_unique<CanvasView>(controller, hud, canvasServices());
    view->resize(1280, 800);
    select({1});
    key(Qt::Key_Return, Qt::NoModifier, "\r");
    key(Qt::Key_Down, Qt::ControlModifier);
    auto menu = view->menu(view->camera().toView({100, 100}));
    ASSERT_TRUE(choose(*menu, "Open"));
    // One entry for each of the three routes, all naming the folder and not the file.
    EXPECT_EQ(opened, QList<QUrl>(3, QUrl::fromLocalFile(folder.path())));
    EXPECT_FALSE(QFile::exists(folder.filePath("ran")));
}

}  // namespace tesselwick::testing
