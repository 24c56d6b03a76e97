/*
 * Checks in-place text editing at three levels: through a whole canvas view, through an app model
 * that switches boards, and through the editing class alone with a recording host. An edit begins
 * on an item, puts a plain text widget over it with the old text selected, and ends by key, focus
 * change, press or direct call. The end decides by item kind and typed text whether to store,
 * remove or leave the item. At most one item is edited at a time, so beginning another edit
 * commits the one in progress.
 */
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>

#include "App/Model/AppModelFixture.h"
#include "App/Model/ControllerFixture.h"
#include "Canvas/CanvasTextEditing.h"
#include "Canvas/InPlaceTextEditor.h"
#include "GestureFixture.h"

namespace tesselwick::testing {

class TextEditing : public GestureFixture {
public:
    // Null when no edit is in progress, so tests assert it before use. The key and focus helpers
    // below send straight to this widget and need an open edit.
    QPlainTextEdit* editor() const { return static_cast<QPlainTextEdit*>(view->textEditor().data()); }
    void key(int code, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
        QCoreApplication::sendEvent(editor(), &press);
    }
    // Sends one key press per character; a line break goes out as Return and other characters
    // carry only their text. Where Return ends the edit, as in a label, the break must come last,
    // since the editor is gone for what follows.
    void type(const QString& text) {
        for (QChar c : text) key(c == '\n' ? Qt::Key_Return : 0, c);
    }
    // Replaces the whole text, as typing over the initial selection does.
    void retype(const QString& text) {
        editor()->selectAll();
        // Typing nothing would leave the selected old text in place, so an empty text needs a real
        // deletion.
        if (text.isEmpty())
            key(Qt::Key_Backspace);
        else
            type(text);
    }
    // Delivers the event directly instead of moving the focus, which lets a test choose the
    // reason, and the reason is what decides whether the edit ends.
    void loseFocus(Qt::FocusReason reason) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(editor(), &out);
    }
    // Turns points back into pixels, a point being 1/72 inch: at 96 dots per inch a font of 11.25
    // points is 15 pixels.
    double pixelSize() const { return editor()->font().pointSizeF() * view->logicalDpiY() / 72; }
    // Widget geometry is whole pixels. Origin and size are rounded separately, so a rectangle at
    // (5.7, 5.6) of 8.6 by 7.8 becomes (6, 6) of 9 by 8.
    static QRect expected(const Rect& r) {
        return QRect(qRound(r.minX()), qRound(r.minY()), qRound(r.size.width), qRound(r.size.height));
    }
};

TEST_F(TextEditing, TheEditorLiesOverTheItemAtEveryZoom) {
    CanvasItem ball = collapsed(4, Rect(1000, 0, 320, 360));
    open({note(1, Rect(0, 0, 200, 180)), label(2, Rect(0, 400, 100, 20)), region(3, Rect(300, 0, 600, 400)), ball});
    // The qualified call reads the widget's own QPalette, so the expected colour follows the
    // platform's text colour.
    const QColor labelColor = view->QWidget::palette().color(QPalette::WindowText);
    for (double zoom : {1.0, 2.0, 0.05}) {
        view->setCamera(Camera({-100, -100}, zoom), false);
        struct Case {
            int n;
            Rect rect;
            double size;
            int weight;
            QColor color;
        };
        // Works out where a group's title should lie, in world units. The insets and the font grow
        // with the layout's scale, but the width never drops below 120: at scale 1 the open group
        // 600 wide gives 470, while the ball 320 wide gives 190 and meets the floor once the scale
        // passes about 1.54.
        auto groupCase = [&](int n) {
            const CanvasItem& group = item(n);
            TitleSpace space = view->titleSpace(group);
            HeaderLayout layout = group.isCollapsed ? ItemLayer::ballHeaderLayout(*group.text, group.frame.size, zoom, space)
                                                    : ItemLayer::openHeaderLayout(*group.text, group.frame.size.width, zoom, space);
            Rect row = ItemLayer::headerRowRect(group, zoom, space);
            Rect rect(row.minX() + 34 * layout.scale, row.minY() + 8 * layout.scale,
                      std::max(group.frame.size.width - 130 * layout.scale, 120.0), 26 * layout.scale);
            return Case{n, rect, 17 * layout.scale, QFont::DemiBold, labelColor};
        };
        // The note's text is inset by 14 at the sides and 12 at top and bottom, so 200 by 180
        // leaves 172 by 156. The label's frame is only 100 by 20, yet its editor opens at 260 by
        // 36 to leave room for typing.
        for (const Case& c : {Case{1, Rect(14, 12, 172, 156), 15, QFont::Normal, QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.9f)},
                              Case{2, Rect(0, 400, 260, 36), 24, QFont::DemiBold, labelColor}, groupCase(3),
                              groupCase(4)}) {
            SCOPED_TRACE(std::to_string(c.n) + " at zoom " + std::to_string(zoom));
            view->beginEditingText(id(c.n));
            ASSERT_TRUE(editor());
            // Rectangles and font sizes are listed in world units; the camera maps the first and
            // the zoom multiplies the second, so the editor matches the drawn text at any of the
            // three zooms.
            EXPECT_EQ(editor()->geometry(), expected(view->camera().toView(c.rect)));
            EXPECT_NEAR(pixelSize(), c.size * zoom, 1e-6);
            EXPECT_EQ(editor()->font().weight(), c.weight);
            EXPECT_EQ(editor()->palette().color(QPalette::Text), c.color);
            EXPECT_EQ(editor()->toPlainText().toStdString(), *item(c.n).text);
            EXPECT_EQ(editor()->textCursor().selectedText().toStdString(), *item(c.n).text);
            view->endTextEditing();
        }
    }
    // A pan while editing takes the editor along.
    view->beginEditingText(id(1));
    view->setCamera(Camera({-150, -100}, 1), false);
    EXPECT_EQ(editor()->geometry(), expected(view->camera().toView(Rect(14, 12, 172, 156))));
    view->endTextEditing();
    // Opening and closing the editor many times without typing must not alter the text.
    EXPECT_EQ(item(1).text, "Note 1");
}

// The outcome depends on the kind, the typed text and the text before the edit. An erased note
// stays if it had text but goes if it was empty from the start. Blanks count as empty for that
// decision, yet a note that is kept stores its spaces as typed. The expected undo name shows which
// change was recorded, or that none was.
TEST_F(TextEditing, CommitsByKindAndTrimming) {
    struct Case {
        const char* name;
        CanvasItem item;
        QString typed;
        std::optional<std::string> stored;  // none: removed
        std::string undo;
    };
    CanvasItem emptyNote = note(1, Rect(0, 0, 200, 180));
    emptyNote.text = "";
    for (const Case& c : {
             Case{"an old note erased stays, empty", note(1, Rect(0, 0, 200, 180)), "", "", "Edit Text"},
             Case{"a new note left empty goes", emptyNote, "  ", std::nullopt, "Delete"},
             Case{"a note keeps surrounding spaces", note(1, Rect(0, 0, 200, 180)), " hi ", " hi ", "Edit Text"},
             Case{"a label erased goes", label(1, Rect(0, 0, 200, 40)), "", std::nullopt, "Delete"},
             Case{"a group title is trimmed", region(1, Rect(0, 0, 600, 400)), "  Trip\n", "Trip", "Rename Region"},
             Case{"a blank group title keeps the old", region(1, Rect(0, 0, 600, 400)), "   ", "Group 1", "(none)"},
             Case{"unchanged records nothing", note(1, Rect(0, 0, 200, 180)), "Note 1", "Note 1", "(none)"},
         }) {
        SCOPED_TRACE(c.name);
        open({c.item});
        view->beginEditingText(id(1));
        retype(c.typed);
        view->endTextEditing();
        const CanvasItem* stored = controller->document().find(id(1));
        // An item no longer in the document reads as none, which is how the cases that remove it
        // are told apart from an empty text.
        EXPECT_EQ(stored ? stored->text : std::nullopt, c.stored);
        EXPECT_EQ(undoName(), c.undo);
        EXPECT_FALSE(view->textEditor());
        EXPECT_FALSE(view->editingID());
        view.reset();
    }
}

// The test measures the text itself and expects the label's frame to follow, with the origin
// unchanged.
TEST_F(TextEditing, LabelsTakeTheSizeOfTheirTextWrappedAt520) {
    open({label(1, Rect(10, 20, 260, 36))});
    QFont font("DejaVu Sans");
    // The label's font is 24 pixels high, while QFont takes points, so the size is converted by
    // the view's resolution.
    font.setPointSizeF(24 * 72.0 / view->logicalDpiY());
    font.setWeight(QFont::DemiBold);
    QFontMetricsF metrics(font);
    for (const QString& text : {QString("Hello"), QString("a fairly long label that must wrap onto a second line "
                                                           "because it is wider than the limit")}) {
        SCOPED_TRACE(text.toStdString());
        view->beginEditingText(id(1));
        retype(text);
        view->endTextEditing();
        QRectF bounds = metrics.boundingRect(QRectF(0, 0, 520, 10000), Qt::TextWordWrap, text);
        // The measured size is rounded up, then 8 is added to the width and 6 to the height:
        // bounds of 70.2 by 27.5 give a frame of 79 by 34. With wrapping at 520 the frame can
        // reach 528.
        EXPECT_EQ(item(1).frame, Rect(10, 20, std::ceil(bounds.width()) + 8, std::ceil(bounds.height()) + 6));
        EXPECT_LE(item(1).frame.size.width, 528);
    }
    // Looks at the long text, the last one stored: more than two line heights proves that it
    // wrapped.
    EXPECT_GT(item(1).frame.size.height, 2 * metrics.height());
}

TEST_F(TextEditing, KeysAndFocusEndTheEditAsTheKindAsks) {
    open({note(1, Rect(0, 0, 200, 180)), label(2, Rect(0, 400, 260, 36)), file(3, Rect(400, 0, 200, 214))});
    // Return starts a new line in a note; Escape ends the edit and keeps the text.
    view->beginEditingText(id(1));
    type("a\nb");
    EXPECT_TRUE(view->textEditor());
    key(Qt::Key_Escape);
    EXPECT_FALSE(view->textEditor());
    EXPECT_EQ(item(1).text, "a\nb");
    // Return ends a label.
    view->beginEditingText(id(2));
    type("x\n");
    EXPECT_FALSE(view->textEditor());
    EXPECT_EQ(item(2).text, "x");
    // Asking to edit a file card leaves the edit in progress alone; a second note commits the first.
    view->beginEditingText(id(1));
    // The old text is selected when the edit begins, so this one letter replaces both lines.
    type("c");
    view->beginEditingText(id(3));
    EXPECT_EQ(view->editingID(), id(1));
    view->beginEditingText(id(2));
    EXPECT_EQ(item(1).text, "c");
    EXPECT_EQ(view->editingID(), id(2));
    // Switching windows or opening a menu keeps the edit; other focus changes end it.
    for (Qt::FocusReason keeps : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        loseFocus(keeps);
        EXPECT_EQ(view->editingID(), id(2));
    }
    // The same edit has outlived the two reasons above, so its end here is due to this reason
    // alone.
    loseFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(view->editingID());
}

TEST_F(TextEditing, PastedRichTextArrivesPlainAndPressesEndTheEdit) {
    open({note(1, Rect(0, 0, 200, 180))});
    view->beginEditingText(id(1));
    // Offers both forms, so the test would notice markup coming through. The clipboard takes
    // ownership of the object, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setHtml("<b>bold</b> <i>words</i>");
    mime->setText("bold words");
    QApplication::clipboard()->setMimeData(mime);
    editor()->paste();
    EXPECT_EQ(editor()->toPlainText(), "bold words");
    // A press elsewhere commits first.
    press({600, 600});
    EXPECT_FALSE(view->textEditor());
    EXPECT_EQ(item(1).text, "bold words");
    release({600, 600});
}

class TypedTextSurvivesTest : public ::testing::Test, public AppModelFixture {};

// Follows unfinished text from the editor to the store. Nothing ends the edit explicitly; opening
// the second board, or the view's destruction after it, has to commit the text to the first board.
TEST_F(TypedTextSurvivesTest, TextBeingTypedIsStoredWhenAnotherBoardOpens) {
    BoardRecord first = seedBoard("First", 0);
    BoardRecord second = seedBoard("Second", 1);
    auto model = makeModel();
    model->open(first.id);
    auto controller = model->current.get();
    ASSERT_TRUE(controller);
    CanvasServices services{loop, workers, nullptr, nullptr, nullptr};
    auto hud = std::make_shared<CanvasHUD>();
    auto canvasView = std::make_unique<CanvasView>(controller, hud, services);
    canvasView->resize(800, 600);
    // Creating the note also opens its editor, so the text can go in at once.
    canvasView->createTextItem(ItemKind::note, {100, 100});
    auto* editor = static_cast<QPlainTextEdit*>(canvasView->textEditor().data());
    ASSERT_TRUE(editor);
    editor->insertPlainText("Remember the milk");
    model->open(second.id);
    canvasView.reset();
    // Lets work waiting on the loop run before the store is read.
    loop->advance(5);

    // Reads through a store opened anew instead of the controller, so text held only in memory
    // would not pass.
    std::vector<CanvasItem> stored = openStore()->items(first.id);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text, "Remember the milk");
}

// The handler over a real controller with no canvas view: the host records what it is asked.
class CanvasTextEditingHostTest : public ::testing::Test, public ControllerFixture {
public:
    // The canvas is a real widget, because the editor needs a parent to lie on, but it is never
    // shown. Requests to redraw are only recorded: rebound lists single layers by id, and
    // reconfigured counts requests for the whole canvas.
    struct RecordingHost : CanvasTextHost {
        std::shared_ptr<BoardController> controller;
        QWidget canvas;
        Camera view{{0, 0}, 1};
        std::vector<UUID> rebound;
        int reconfigured = 0;

        std::shared_ptr<BoardController> board() const override { return controller; }
        QWidget& canvasWidget() override { return canvas; }
        const Camera& camera() const override { return view; }
        TitleSpace titleSpace(const CanvasItem& group) const override {
            return TitleSpaces::titleSpace(&controller->document(), group, view.zoom);
        }
        void rebindQuietly(const UUID& id) override { rebound.push_back(id); }
        void reconfigureAll() override { ++reconfigured; }
    };

    // Declared before editing, so the canvas and the board are still there while the editing
    // object is destroyed.
    RecordingHost host;
    CanvasTextEditing editing{host};

    void SetUp() override {
        seed({note(1, Rect(0, 0, 200, 180)), label(2, Rect(0, 400, 260, 36)), region(3, Rect(300, 0, 600, 400)),
              file(4, Rect(1000, 0, 200, 214))});
        host.controller = openBoard(false);
        host.canvas.resize(1280, 800);
    }
    QPlainTextEdit* editor() const { return static_cast<QPlainTextEdit*>(editing.editor().data()); }
    // None stands both for an item that is missing and for one without text.
    std::optional<std::string> text(int n) const {
        const CanvasItem* item = host.controller->document().find(id(n));
        return item ? item->text : std::nullopt;
    }
};

TEST_F(CanvasTextEditingHostTest, NotesLabelsAndGroupsGetAnEditorOnTheCanvasAndTheirLayerRebound) {
    struct Case {
        int n;
        bool edits;
    };
    // Item 4 is a file card and 99 is not on the board; for both, begin does nothing and rebinds
    // no layer.
    for (const Case& c : {Case{1, true}, Case{2, true}, Case{3, true}, Case{4, false}, Case{99, false}}) {
        SCOPED_TRACE(c.n);
        host.rebound.clear();
        editing.begin(id(c.n));
        EXPECT_EQ(editor() != nullptr, c.edits);
        EXPECT_EQ(editing.editingID(), c.edits ? std::optional(id(c.n)) : std::nullopt);
        EXPECT_EQ(host.rebound, c.edits ? std::vector<UUID>{id(c.n)} : std::vector<UUID>{});
        if (!c.edits) continue;
        EXPECT_EQ(editor()->parentWidget(), &host.canvas);
        // Asks for the hidden flag because isVisible would be false for any child of a canvas that
        // is not shown.
        EXPECT_FALSE(editor()->isHidden());
        editing.end();
        EXPECT_FALSE(editing.editor());
        EXPECT_FALSE(editing.editingID());
    }
}

// When the stored text does not change, no board change brings the layer up to date, so the
// editing class asks the host itself: one layer for the unchanged note, the whole canvas for the
// blank title. A real change makes neither request.
TEST_F(CanvasTextEditingHostTest, AnEndThatStoresNothingAsksTheCanvasToShowTheOldTextAgain) {
    struct Case {
        const char* name;
        int n;
        QString typed;
        std::vector<UUID> rebound;  // after the edit began
        int reconfigured;
        std::optional<std::string> stored;
    };
    for (const Case& c : {
             Case{"an unchanged note rebinds its layer", 1, "Note 1", {id(1)}, 0, "Note 1"},
             Case{"a blank group title keeps the old one", 3, "  ", {}, 1, "Group 3"},
             Case{"a changed label goes through the board", 2, "Hello", {}, 0, "Hello"},
         }) {
        SCOPED_TRACE(c.name);
        editing.begin(id(c.n));
        ASSERT_TRUE(editor());
        editor()->setPlainText(c.typed);
        // Beginning the edit has already rebound the layer, so the records are cleared to count
        // only what the end asks for.
        host.rebound.clear();
        host.reconfigured = 0;
        editing.end();
        EXPECT_EQ(host.rebound, c.rebound);
        EXPECT_EQ(host.reconfigured, c.reconfigured);
        EXPECT_EQ(text(c.n), c.stored);
    }
}

TEST_F(CanvasTextEditingHostTest, AnEditWhoseBoardWentEndsWithoutStoringAndNoNewOneBegins) {
    editing.begin(id(1));
    ASSERT_TRUE(editor());
    editor()->setPlainText("lost");
    // Takes the board away from the host but keeps it alive here, so its document can still be
    // read after the edit ends.
    auto board = std::exchange(host.controller, nullptr);
    editing.end();
    EXPECT_FALSE(editing.editor());
    EXPECT_EQ(board->document().find(id(1))->text, "Note 1");
    editing.begin(id(1));
    EXPECT_FALSE(editing.editor());
    // With no edit open, Control and Return must be reported as not handled.
    QKeyEvent commit(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier, "\r");
    EXPECT_FALSE(editing.performKeyEquivalent(commit));
}

}  // namespace tesselwick::testing
