/*
 * Checks how key events drive the canvas: tool letters, Escape, Space, Return, paste and undo. The
 * tests send hand-built key events to the handler, which changes the board through its controller
 * and asks the host for the rest; they then read both the controller and the host's records. The
 * boolean from keyPress and keyRelease tells whether the key was taken. Space is stateful: its
 * press, a pan in between and its release are tied together by two flags kept in the host, so the
 * order of events matters.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include "App/Model/ControllerFixture.h"
#include "Canvas/CanvasKeyHandler.h"

namespace tesselwick::testing {

// The handler over a real controller with no canvas: the host records what it is asked.
class CanvasKeyHandlerTest : public ::testing::Test, public ControllerFixture {
public:
    // Keeps the two Space flags as plain fields, so a test can set panned itself in place of a
    // real drag. The cursor is optional: none means that no shape was asked for since the last
    // reset.
    struct RecordingHost : CanvasKeyHost {
        std::shared_ptr<BoardController> controller;
        bool held = false;
        bool panned = false;
        std::optional<Qt::CursorShape> cursor;
        std::vector<UUID> edited;
        int textEndings = 0;
        int previews = 0;
        Point target{1000, 2000};

        std::shared_ptr<BoardController> board() const override { return controller; }
        bool spaceHeld() const override { return held; }
        void setSpaceHeld(bool down) override { held = down; }
        bool spaceUsedForPan() const override { return panned; }
        void setSpaceUsedForPan(bool used) override { panned = used; }
        void setCursorShape(Qt::CursorShape shape) override { cursor = shape; }
        void beginEditingText(const UUID& id) override { edited.push_back(id); }
        void endTextEditing() override { ++textEndings; }
        void quickLookSelection() override { ++previews; }
        std::vector<CanvasItem> selectedItems() const override { return {}; }
        Point pasteTarget() const override { return target; }
    };

    // Declared before keys, which refers to it: members are built in this order and destroyed in
    // reverse, so the handler does not outlive its host.
    RecordingHost host;
    CanvasKeyHandler keys{host};

    void SetUp() override {
        seed({note(1, Rect(0, 0, 200, 180)), file(2, Rect(300, 0, 200, 214))});
        host.controller = openBoard(false);
    }
    static QKeyEvent press(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {},
                           bool autoRepeat = false) {
        return QKeyEvent(QEvent::KeyPress, code, modifiers, text, autoRepeat);
    }
    static QKeyEvent release(int code, bool autoRepeat = false) {
        return QKeyEvent(QEvent::KeyRelease, code, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
    }
};

TEST_F(CanvasKeyHandlerTest, LettersPickToolsOnlyWithoutModifiersAndEscapeReturnsToSelect) {
    struct Case {
        QString text;
        Qt::KeyboardModifiers modifiers;
        std::optional<CanvasTool> tool;  // none: the key is not the canvas's
    };
    // A capital L works like a small letter, and the keypad modifier counts as no modifier, while
    // Control makes the handler leave the letter alone.
    const Case cases[] = {
        {"h", Qt::NoModifier, CanvasTool::hand},       {"L", Qt::NoModifier, CanvasTool::lasso},
        {"r", Qt::KeypadModifier, CanvasTool::region}, {"n", Qt::NoModifier, CanvasTool::note},
        {"t", Qt::NoModifier, CanvasTool::text},       {"c", Qt::NoModifier, CanvasTool::connector},
        {"h", Qt::ControlModifier, std::nullopt},      {"x", Qt::NoModifier, std::nullopt},
    };
    auto& board = *host.controller;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        board.chooseTool(CanvasTool::select);
        // The key code stays Key_A in every case, so only the text can tell the letters apart. A
        // key that is not taken must leave the tool at select, chosen just before.
        EXPECT_EQ(keys.keyPress(press(Qt::Key_A, c.modifiers, c.text)), c.tool.has_value());
        EXPECT_EQ(board.tool.get(), c.tool.value_or(CanvasTool::select));
    }
    // Escape works in two steps: with another tool active it goes back to select and keeps the
    // selection, and the next press clears the selection.
    board.chooseTool(CanvasTool::note);
    board.setSelection({id(1)});
    EXPECT_TRUE(keys.keyPress(press(Qt::Key_Escape)));
    EXPECT_EQ(board.tool.get(), CanvasTool::select);
    EXPECT_EQ(board.selection(), IDSet{id(1)});
    EXPECT_TRUE(keys.keyPress(press(Qt::Key_Escape)));
    EXPECT_TRUE(board.selection().empty());
}

TEST_F(CanvasKeyHandlerTest, SpacePreviewsOnReleaseUnlessItPannedAndRepeatsChangeNothing) {
    EXPECT_TRUE(keys.keyPress(press(Qt::Key_Space, Qt::NoModifier, " ")));
    EXPECT_TRUE(host.held);
    EXPECT_EQ(host.cursor, Qt::OpenHandCursor);
    // Plays the part of a pan during the hold. The auto-repeated release and press that follow are
    // taken, but must not clear the flags, set the cursor again or count as the real release.
    host.panned = true;
    host.cursor.reset();
    EXPECT_TRUE(keys.keyRelease(release(Qt::Key_Space, true)));
    EXPECT_TRUE(keys.keyPress(press(Qt::Key_Space, Qt::NoModifier, " ", true)));
    EXPECT_TRUE(host.held);
    EXPECT_TRUE(host.panned);
    EXPECT_FALSE(host.cursor);
    EXPECT_TRUE(keys.keyRelease(release(Qt::Key_Space)));
    EXPECT_FALSE(host.held);
    EXPECT_EQ(host.cursor, Qt::ArrowCursor);
    EXPECT_EQ(host.previews, 0);

    // A fresh press clears the pan flag left over from the last hold; if it stayed set, this
    // release would not preview.
    keys.keyPress(press(Qt::Key_Space, Qt::NoModifier, " "));
    EXPECT_FALSE(host.panned);
    keys.keyRelease(release(Qt::Key_Space));
    EXPECT_EQ(host.previews, 1);
    // A release whose press went elsewhere, as the Space that closed the
    // preview window: taken, and the preview stays closed.
    EXPECT_TRUE(keys.keyRelease(release(Qt::Key_Space)));
    EXPECT_EQ(host.previews, 1);
    EXPECT_FALSE(keys.keyRelease(release(Qt::Key_Shift)));
}

TEST_F(CanvasKeyHandlerTest, ReturnEditsANoteAndPasteDropsTextAtTheHostsTarget) {
    auto& board = *host.controller;
    board.setSelection({id(1)});
    EXPECT_TRUE(keys.keyPress(press(Qt::Key_Return)));
    EXPECT_EQ(host.edited, std::vector<UUID>{id(1)});

    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    keys.paste();
    // Paste leaves just the new item selected, which is how the test finds it.
    ASSERT_EQ(board.selection().size(), 1u);
    const CanvasItem* pasted = board.document().find(*board.selection().begin());
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->text, "pasted");
    EXPECT_EQ(pasted->frame.origin, host.target);

    // Copied out first, because undo removes the item that the pointer refers to.
    const UUID pastedID = pasted->id;
    keys.perform(CanvasEditCommand::undo);
    EXPECT_EQ(host.textEndings, 1);
    EXPECT_EQ(board.document().find(pastedID), nullptr);
}

}  // namespace tesselwick::testing
