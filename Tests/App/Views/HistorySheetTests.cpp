/*
 * Checks the arrangement history sheet against the snapshots in the app's store: which rows it
 * lists, how they read and look, and what saving and restoring change. Snapshots get there through
 * the sheet's save button, through board().checkpoint, through saveSnapshot with chosen dates, or
 * through an agent's tool call. Saving an unchanged arrangement adds no row, so tests usually call
 * nudge before a save or checkpoint. Tool calls answer through a callback, so the fixture's loop
 * has to run before the answer is read.
 */
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "Foundation/DateTexts.h"
#include "MCP/TesselwickMCPTools.h"
#include "SheetsFixture.h"
#include "Views/UnavailableView.h"

namespace tesselwick::testing {

// Adds helpers that change the board and read the sheet's rows by object name. GoogleTest builds a
// new fixture object for each test, so `note` starts empty every time.
class HistorySheetTest : public SheetsFixture {
public:
    // Reduces the current arrangement to one string, so a test can compare the board before and
    // after a restore without going through its items.
    std::string fingerprint() { return BoardDocument::fingerprint(board().document().arrangement()); }
    // Sorted by the text of the ids, so the result does not depend on the order in which the
    // document holds its items.
    std::vector<UUID> fileCards() {
        std::vector<UUID> ids;
        for (const auto& [id, item] : board().document().items())
            if (item.kind == ItemKind::file) ids.push_back(id);
        std::sort(ids.begin(), ids.end(), [](const UUID& a, const UUID& b) { return a.text() < b.text(); });
        return ids;
    }
    // Moves a loose note far from the groups (made on first use), so the
    // next checkpoint has something new to keep.
    void nudge(double dx) {
        if (!note) note = addNote(app());
        // Works on a copy; the board changes only when the transaction sets it. The note must
        // still be on the board, as the result of find is used unchecked.
        CanvasItem moved = *board().document().find(*note);
        // The shift builds on the current x, so calls add up while y stays at -5000. From x = 0,
        // nudge(100) gives -4900 and a following nudge(300) gives -9600.
        moved.frame.origin = Point{-5000 + moved.frame.origin.x + dx, -5000};
        board().perform("Move", [&](Transaction& change) { change.set(moved); });
    }
    // Set by the first nudge, so later ones move the same note and do not add another.
    std::optional<UUID> note;
    // Asks the store and not the sheet, so it counts what was written even if the sheet shows
    // something else.
    std::size_t storedCount() { return app().store()->snapshots(board().record.get().id).size(); }

    // Texts in row order from the top, so front() is the newest snapshot and back() the oldest.
    static QStringList labels(ArrangementHistoryView& sheet) {
        QStringList texts;
        for (QWidget* row : sheet.rows()) texts << row->findChild<QLabel*>("snapshotLabel")->text();
        return texts;
    }
    static QLabel* caption(QWidget* row) { return row->findChild<QLabel*>("snapshotCaption"); }
    static QPushButton* restoreButton(QWidget* row) { return row->findChild<QPushButton*>("restoreButton"); }
    // Whether the symbol's pixels come near `ink`.
    static bool drawnIn(QWidget* row, const QColor& ink) {
        const QImage image = row->findChild<QLabel*>("authorSymbol")->pixmap().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Only nearly opaque pixels count, which leaves out the soft edges of the symbol.
                // The three channel differences are added up: 10, 10 and 9 make 29 and match,
                // while 10 each make 30 and do not.
                if (c.alpha() > 200 && std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) +
                                               std::abs(c.blue() - ink.blue()) < 30)
                    return true;
            }
        return false;
    }
};

TEST_F(HistorySheetTest, AnEmptyBoardShowsThePlaceholderAndSavesNothing) {
    openWindow();
    ArrangementHistoryView& sheet = openHistory();
    EXPECT_TRUE(sheet.placeholder()->isVisible());
    EXPECT_EQ(sheet.placeholder()->titleLabel()->text(), "No Saved Arrangements Yet");
    EXPECT_EQ(sheet.placeholder()->descriptionLabel()->text(), "They appear here as you and your AI apps arrange the board.");
    EXPECT_TRUE(visibleTexts(sheet).contains("Arrangement History"));
    EXPECT_TRUE(visibleTexts(sheet).contains(SheetTexts::kHistoryHelp));
    // A board without items has nothing to keep, so the click adds no entry and the revision stays
    // at 0.
    QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet.entries().empty());
    EXPECT_EQ(board().historyRevision.get(), 0);
    EXPECT_TRUE(sheet.placeholder()->isVisible());
}

TEST_F(HistorySheetTest, SavingListsNewestFirstAndAnUnchangedBoardAddsNoRow) {
    openBoardOfFiles();
    openWindow();
    nudge(100);
    ArrangementHistoryView& sheet = openHistory();
    // Counted from the open sheet and not assumed to be zero, so rows made before this point do
    // not upset the test.
    const std::size_t before = sheet.entries().size();
    QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
    const std::int64_t revision = board().historyRevision.get();
    ASSERT_EQ(sheet.entries().size(), before + 1);
    EXPECT_EQ(labels(sheet).front(), "Saved by you");
    EXPECT_EQ(sheet.entries().front().author, "You");
    // Nothing moved since the first click, so neither the list nor the revision may change.
    QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.entries().size(), before + 1);
    EXPECT_EQ(board().historyRevision.get(), revision);
    EXPECT_TRUE(sheet.list()->isVisible());
    EXPECT_FALSE(sheet.placeholder()->isVisible());
}

TEST_F(HistorySheetTest, CaptionInTheUsersLocale) {
    openWindow();
    CanvasItem card = CanvasItem::file("/tmp/a.txt", Point{0, 0}, CanvasItem::fileCardSize);
    CanvasItem group = CanvasItem::region("G", Rect{0, 0, 400, 400}, std::nullopt);
    CanvasItem inbox = CanvasItem::region("Inbox", Rect{500, 0, 400, 400}, std::nullopt);
    // The inbox is a region with a role and still counts as a group, which is why the second
    // snapshot reads "2 groups".
    inbox.role = RegionRole::inbox;
    const UUID id = board().record.get().id;
    const Date earlier{loop->date().secondsSinceReferenceDate - 60};
    app().store()->saveSnapshot(id, "One of each", "Claude", {card, group}, earlier);
    card.frame.origin.x = 50;
    app().store()->saveSnapshot(id, "Two groups", "You", {card, group, inbox}, loop->date());
    ArrangementHistoryView& sheet = openHistory();
    ASSERT_EQ(sheet.rows().size(), 2u);
    const Calendar& calendar = board().services().calendar;
    const std::string when = DateTexts::dateAndTime(calendar, loop->date());
    // rfind with position 0 tests for a prefix. The fixed text pins the date format and the
    // fixture's clock; without it the captions below would only compare DateTexts with itself.
    EXPECT_EQ(when.rfind("Mar 4, 2025 at 3:07", 0), 0u) << when;
    EXPECT_EQ(caption(sheet.rows()[0])->text().toStdString(), "You · " + when + " · 1 file, 2 groups");
    EXPECT_EQ(caption(sheet.rows()[1])->text().toStdString(),
              "Claude · " + DateTexts::dateAndTime(calendar, earlier) + " · 1 file, 1 group");
}

TEST_F(HistorySheetTest, AuthorsAreToldApartByTheirSymbols) {
    // The author's name is matched exactly: "You" is the user, but "you" is treated like any other
    // name and gets the agent's symbol and accent.
    const struct {
        const char* author;
        const char* symbol;
        bool accent;
    } authors[] = {{"You", "person", false},
                   {"Automatic sorting", "tray.and.arrow.down", true},
                   {"Claude", "ai.stars", true},
                   {"you", "ai.stars", true}};
    for (const auto& each : authors) {
        const auto kind = SnapshotAuthor::kindOf(each.author);
        EXPECT_STREQ(ArrangementHistoryView::symbol(kind), each.symbol) << each.author;
        EXPECT_EQ(ArrangementHistoryView::accented(kind), each.accent) << each.author;
    }
    openWindow();
    CanvasItem card = CanvasItem::file("/tmp/a.txt", Point{0, 0}, CanvasItem::fileCardSize);
    // The card moves by 10 each time and x also serves as the date offset, giving 10, 20 and 30
    // seconds. "You" is therefore newest and the rows come out in reverse order of this list.
    for (const char* author : {"Claude", "Automatic sorting", "You"}) {
        card.frame.origin.x += 10;
        app().store()->saveSnapshot(board().record.get().id, author, author, {card},
                                    Date{loop->date().secondsSinceReferenceDate + card.frame.origin.x});
    }
    ArrangementHistoryView& sheet = openHistory();
    ASSERT_EQ(labels(sheet), (QStringList{"You", "Automatic sorting", "Claude"}));
    const QColor accent = ViewStyle::accent(sheet.palette());
    EXPECT_FALSE(drawnIn(sheet.rows()[0], accent));
    EXPECT_TRUE(drawnIn(sheet.rows()[1], accent));
    EXPECT_TRUE(drawnIn(sheet.rows()[2], accent));
    const QImage image = shoot(sheet, "history-three-authors");
    // More than 12 colours rules out a blank or flat picture without tying the test to exact
    // pixels.
    EXPECT_GT(colourCount(image), 12);
}

TEST_F(HistorySheetTest, AnAgentsCheckpointAppearsWhileOpen) {
    openBoardOfFiles();
    openWindow();
    nudge(100);
    ArrangementHistoryView& sheet = openHistory();
    const std::size_t before = sheet.entries().size();
    auto tools = TesselwickMCPTools::make(app(), loop);
    JSONValue::Array files;
    for (const UUID& id : fileCards()) files.emplace_back(id.text());
    JSONValue::Object arguments{{"name", JSONValue("Pictures")}, {"files", JSONValue(files)}};
    std::optional<MCPToolResult> answer;
    tools->call("create_group", arguments, MCPClient{"claude-ai", "1.0"},
                [&](std::optional<MCPToolResult> result) { answer = std::move(result); });
    // The tool call answers through its callback, so the loop has to run before `answer` is looked
    // at.
    loop->runPending();
    ASSERT_TRUE(answer && !answer->isError) << (answer ? answer->text : "no answer");
    // The sheet was never reopened; the agent's change alone has to bring in the new row. It is
    // signed "Claude" though the client calls itself "claude-ai".
    ASSERT_EQ(sheet.entries().size(), before + 1);
    EXPECT_EQ(sheet.entries().front().author, "Claude");
    EXPECT_EQ(labels(sheet).size(), static_cast<int>(before + 1));
}

TEST_F(HistorySheetTest, RestoreClosesWithTheNoticeAndOneUndoStep) {
    openBoardOfFiles();
    openWindow();
    nudge(100);
    board().checkpoint("Start", "You");
    const std::string start = fingerprint();
    // Moves the board away from "Start", so the restore has a real difference to undo.
    nudge(300);
    const std::string moved = fingerprint();
    ArrangementHistoryView& sheet = openHistory();
    // "Start" is still the newest row, so opening the sheet has not saved the moved arrangement by
    // itself.
    ASSERT_EQ(labels(sheet).front(), "Start");
    // Only Done takes Return.
    EXPECT_FALSE(restoreButton(sheet.rows().front())->autoDefault());
    EXPECT_FALSE(sheet.saveButton()->autoDefault());
    EXPECT_TRUE(sheet.doneButton()->isDefault());
    QTest::mouseClick(restoreButton(sheet.rows().front()), Qt::LeftButton);
    EXPECT_EQ(shown<ArrangementHistoryView>(), nullptr);
    EXPECT_FALSE(board().showHistory.get());
    EXPECT_EQ(fingerprint(), start);
    ASSERT_TRUE(board().notice.get());
    EXPECT_NE(board().notice.get()->find("Ctrl+Z"), std::string::npos);
    // Restoring first keeps the arrangement it is about to replace, so that one can be found in
    // the history as well as through undo.
    auto history = app().store()->snapshots(board().record.get().id);
    EXPECT_EQ(history.front().label.rfind("Before restoring ", 0), 0u);
    EXPECT_EQ(history.front().author, "You");
    ASSERT_TRUE(board().document().newestUndo());
    EXPECT_EQ(board().document().newestUndo()->name, "Restore Arrangement");
    // A single undo returns to the moved arrangement, which shows that the whole restore is one
    // step.
    board().undo();
    EXPECT_EQ(fingerprint(), moved);
}

TEST_F(HistorySheetTest, AnUnreadableSnapshotKeepsTheSheetOpenAndTheBoardUnchanged) {
    openBoardOfFiles();
    openWindow();
    nudge(100);
    board().checkpoint("Start", "You");
    nudge(300);
    // Without a WHERE clause this spoils the data of every snapshot, so whichever row is clicked
    // cannot be restored. The rows themselves must still be listed.
    runSQL("UPDATE snapshots SET data = x'7b7b7b'");
    const std::string before = fingerprint();
    ArrangementHistoryView& sheet = openHistory();
    QTest::mouseClick(restoreButton(sheet.rows().front()), Qt::LeftButton);
    // Compared by address: the same sheet must still be open, not a new one in its place.
    EXPECT_EQ(shown<ArrangementHistoryView>(), &sheet);
    EXPECT_EQ(fingerprint(), before);
    // Return triggers Done, the default button, so the user can still leave the sheet after a
    // failed restore.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(shown<ArrangementHistoryView>(), nullptr);
    EXPECT_FALSE(board().showHistory.get());
}

TEST_F(HistorySheetTest, AStoreThatCannotListShowsThePlaceholder) {
    openBoardOfFiles();
    openWindow();
    nudge(100);
    board().checkpoint("Start", "You");
    // One checkpoint has been made, so the empty list comes from the failing query and not from an
    // unused history.
    runSQL("DROP TABLE snapshots");
    ArrangementHistoryView& sheet = openHistory();
    EXPECT_TRUE(sheet.entries().empty());
    EXPECT_TRUE(sheet.placeholder()->isVisible());
}

TEST_F(HistorySheetTest, EightyRowsAtMost) {
    openWindow();
    // Gives the board something to keep, as saving an empty board adds no row.
    addNote(app());
    CanvasItem card = CanvasItem::file("/tmp/a.txt", Point{0, 0}, CanvasItem::fileCardSize);
    for (int i = 0; i < 80; ++i) {
        card.frame.origin.x = i;
        // The dates run from 1000 to 921 seconds before the clock, so "Old 0" is the oldest and
        // the later save is newer than all of them.
        app().store()->saveSnapshot(board().record.get().id, "Old " + std::to_string(i), "You", {card},
                                    Date{loop->date().secondsSinceReferenceDate - 1000 + i});
    }
    ArrangementHistoryView& sheet = openHistory();
    ASSERT_EQ(sheet.rows().size(), 80u);
    EXPECT_EQ(labels(sheet).back(), "Old 0");
    QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
    // The save makes an 81st snapshot, and the oldest row, "Old 0", drops out to keep the list at
    // 80.
    EXPECT_EQ(sheet.rows().size(), 80u);
    EXPECT_EQ(labels(sheet).front(), "Saved by you");
    EXPECT_EQ(labels(sheet).back(), "Old 1");
}

TEST_F(HistorySheetTest, ABoardSwitchClosesItUnwritten) {
    BoardRecord other = addBoard("Other", 5);
    openBoardOfFiles();
    openWindow();
    const UUID first = board().record.get().id;
    ArrangementHistoryView& sheet = openHistory();
    // A QPointer turns null when its widget is deleted, so the sheet can be checked after the
    // switch whether it was destroyed or only hidden.
    QPointer<ArrangementHistoryView> watched(&sheet);
    const std::size_t stored = storedCount();
    // An agent opens another board.
    auto tools = TesselwickMCPTools::make(app(), loop);
    std::optional<MCPToolResult> answer;
    tools->call("open_board", JSONValue::Object{{"board", JSONValue(other.id.text())}}, MCPClient{"claude-ai", "1.0"},
                [&](std::optional<MCPToolResult> result) { answer = std::move(result); });
    loop->runPending();
    ASSERT_TRUE(answer && !answer->isError) << (answer ? answer->text : "no answer");
    EXPECT_EQ(board().record.get().id, other.id);
    deliverDeletes();
    EXPECT_TRUE(!watched || !watched->isVisible());
    // At most the closing board's own checkpoint.
    EXPECT_LE(app().store()->snapshots(first).size(), stored + 1);
}

TEST_F(HistorySheetTest, Geometry) {
    openBoardOfFiles();
    openWindow();
    nudge(100);
    board().checkpoint("Start", "You");
    ArrangementHistoryView& sheet = openHistory();
    // Lets pending layout work finish, so the sizes read below are the final ones.
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.size(), QSize(560, 480));
    EXPECT_EQ(sheet.layout()->contentsMargins(), QMargins(20, 20, 20, 20));
    EXPECT_EQ(sheet.layout()->spacing(), 12);
    auto* help = sheet.findChild<QLabel*>("historyHelp");
    // The label must be at least as tall as its wrapped text needs at this width, or the last line
    // would be cut off.
    EXPECT_GE(help->height(), help->heightForWidth(help->width()));
    EXPECT_TRUE(help->wordWrap());
    QWidget* row = sheet.rows().front();
    EXPECT_EQ(row->layout()->contentsMargins(), QMargins(0, 3, 0, 3));
    EXPECT_EQ(row->layout()->spacing(), 12);
    EXPECT_EQ(row->findChild<QLabel*>("authorSymbol")->width(), 22);
    // Restore sits at the trailing edge of the row.
    QPushButton* restore = restoreButton(row);
    // The row has no right margin and QRect::right() is the last pixel inside, so a button flush
    // with the edge ends at width - 1.
    EXPECT_EQ(restore->geometry().right(), row->width() - 1);
    EXPECT_EQ(caption(row)->font().pixelSize(), ViewStyle::font(ViewStyle::TextStyle::caption).pixelSize());
    EXPECT_GT(colourCount(shoot(sheet, "history-one")), 12);
}

TEST_F(HistorySheetTest, ScreenshotEmpty) {
    openWindow();
    ArrangementHistoryView& sheet = openHistory();
    const QImage image = shoot(sheet, "history-empty");
    EXPECT_GT(colourCount(image), 12);
}

}  // namespace tesselwick::testing
