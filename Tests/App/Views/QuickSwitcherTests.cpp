/*
 * Checks the board switcher, first as plain matching functions over board lists and then as a
 * popup in a real window. The window tests type into the field, read the rows back, and choose one
 * with Return or a click; the results are read from the app's current board, its stored names and
 * the `showQuickSwitcher` flag. That flag ties the two sides together: setting it opens the sheet,
 * and closing the sheet must clear it. A last test runs without a board store, where choosing a
 * row may only close the sheet.
 */
#include <QListView>
#include <QToolBar>

#include "SheetsFixture.h"

namespace tesselwick::testing {

namespace {

// Each record gets its own random id, so boards with equal names are still different boards.
std::vector<BoardRecord> boardsNamed(const std::vector<std::string>& names) {
    std::vector<BoardRecord> boards;
    for (const std::string& name : names) {
        BoardRecord board;
        board.id = UUID::random();
        board.name = name;
        boards.push_back(board);
    }
    return boards;
}

std::vector<std::string> namesOf(const std::vector<BoardRecord>& boards) {
    std::vector<std::string> names;
    for (const BoardRecord& board : boards) names.push_back(board.name);
    return names;
}

// `matches` is compared in order, so a case fixes the ranking as well as the selection.
// `canCreate` is separate because a query can match boards and still offer a new one.
struct MatchCase {
    const char* what;
    std::vector<std::string> boards;
    std::string query;
    std::vector<std::string> matches;
    bool canCreate;
};

}  // namespace

TEST(QuickSwitcherMatching, MatchesAndCreateRowFollowTheQuery) {
    const std::vector<std::string> notes{"Notes", "Bank notes", "notebook"};
    // Names that start with the query come first, then names that merely contain it, each group in
    // code-point order. For "a", "alpha" leads as the prefix match, then "Zeta" comes before
    // "beta" because Z (0x5A) is below b (0x62). Creating is blocked by a stored name equal to the
    // trimmed query under case folding; the stored name itself is not trimmed, so "Plans " leaves
    // "Plans" free.
    const MatchCase cases[] = {
        {"empty query lists all in order", notes, "", notes, false},
        {"spaces and tabs only list all", notes, " \t ", notes, false},
        {"prefix first, upper case before lower, then the rest", notes, "note", {"Notes", "notebook", "Bank notes"}, true},
        {"a name equal ignoring case blocks creating", notes, "NOTES", {"Notes", "Bank notes"}, false},
        {"nothing matches: only the create row", notes, "garden", {}, true},
        {"spaces and tabs around are trimmed", notes, "  Bank\t", {"Bank notes"}, true},
        {"a trailing space in a stored name does not block", {"Plans "}, "Plans", {"Plans "}, true},
        {"full case folding", {"Straße"}, "STRASSE", {}, false},
        {"canonically equivalent forms match", {"Café"}, "cafe\xCC\x81", {"Café"}, false},
        {"code-point order, not the locale's", {"beta", "Zeta", "alpha"}, "a", {"alpha", "Zeta", "beta"}, true},
        {"equal names keep the list's order", {"Ab", "ab", "Ab"}, "a", {"Ab", "Ab", "ab"}, true},
        {"a line break alone makes no board", notes, "\n", {}, false},
        {"other space separators trim like spaces: all listed, no board", notes, "\xE2\x80\x83\xC2\xA0", notes, false},
        {"a line break inside a name still creates", notes, "a\nb", {}, true},
    };
    for (const MatchCase& test : cases) {
        const auto boards = boardsNamed(test.boards);
        EXPECT_EQ(namesOf(QuickSwitcher::matches(boards, test.query)), test.matches) << test.what;
        EXPECT_EQ(QuickSwitcher::canCreate(boards, test.query), test.canCreate) << test.what;
        // `canCreate` also takes keys prepared by `keysOf`. Both forms must agree on every case,
        // or the create row would depend on which one was called.
        const auto keys = QuickSwitcher::keysOf(boards);
        EXPECT_EQ(QuickSwitcher::canCreate(keys, test.query), test.canCreate) << test.what;
    }
}

// The three boards join "My Files", which is the open board at the start, so the tests count from
// four stored boards.
class QuickSwitcherTest : public SheetsFixture {
public:
    QuickSwitcherTest() {
        addBoard("Notes", 1);
        addBoard("Bank notes", 2);
        addBoard("notebook", 3);
        openWindow();
    }

    void type(QuickSwitcher& sheet, const QString& text) { QTest::keyClicks(sheet.field(), text); }
    void key(QuickSwitcher& sheet, Qt::Key key) { QTest::keyClick(sheet.field(), key); }
    // A negative `x` counts back from the row's right edge and any other from its left: -3 is
    // three pixels short of the right edge, 2 is two pixels in from the left. The height is always
    // the row's middle.
    QPoint rowPoint(QuickSwitcher& sheet, int row, int x) {
        QRect rect = sheet.list()->visualRect(sheet.list()->model()->index(row, 0));
        return QPoint(x < 0 ? rect.right() + x : rect.left() + x, rect.center().y());
    }
};

TEST_F(QuickSwitcherTest, OpensEmptyWithFocusInTheFieldListingEveryBoard) {
    QuickSwitcher& sheet = openSwitcher();
    EXPECT_EQ(QApplication::focusWidget(), sheet.field());
    EXPECT_EQ(sheet.field()->placeholderText(), "Go to board…");
    EXPECT_EQ(sheet.rowTitles(), (QStringList{"My Files", "Notes", "Bank notes", "notebook"}));
    // Only the board that is open now carries a detail text.
    EXPECT_EQ(sheet.rowDetails(), (QStringList{"Open", "", "", ""}));
    EXPECT_EQ(sheet.highlighted(), 0);
    EXPECT_TRUE(sheet.windowFlags().testFlag(Qt::Popup));
    EXPECT_TRUE(sheet.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(QuickSwitcherTest, ArrowsMoveTheHighlightWithinTheRowsAndTypingResetsIt) {
    QuickSwitcher& sheet = openSwitcher();
    type(sheet, "note");
    EXPECT_EQ(sheet.rowTitles(), (QStringList{"Notes", "notebook", "Bank notes", "New Board “note”"}));
    key(sheet, Qt::Key_Up);
    EXPECT_EQ(sheet.highlighted(), 0);
    // Five presses on four rows: the highlight stops at the last index, 3, and does not wrap to
    // the top.
    for (int i = 0; i < 5; ++i) key(sheet, Qt::Key_Down);
    EXPECT_EQ(sheet.highlighted(), 3);
    key(sheet, Qt::Key_Up);
    EXPECT_EQ(sheet.highlighted(), 2);
    // The key is added to the text already there, giving "noteb". The highlight must leave row 2,
    // since only two rows remain.
    type(sheet, "b");
    EXPECT_EQ(sheet.highlighted(), 0);
    EXPECT_EQ(sheet.rowTitles(), (QStringList{"notebook", "New Board “noteb”"}));
    // With no rows at all the highlight stays at 0.
    sheet.field()->setText("\n");
    // A lone line break matches nothing and offers no create row, so there are zero rows. Limiting
    // the index to the row count minus one would give -1 here.
    key(sheet, Qt::Key_Down);
    EXPECT_EQ(sheet.highlighted(), 0);
}

TEST_F(QuickSwitcherTest, ReturnOpensTheHighlightedBoardAndCloses) {
    QuickSwitcher& sheet = openSwitcher();
    type(sheet, "note");
    // One step down from "Notes" reaches "notebook", the second prefix match.
    key(sheet, Qt::Key_Down);
    key(sheet, Qt::Key_Return);
    EXPECT_EQ(openName(app()), "notebook");
    EXPECT_FALSE(app().showQuickSwitcher.get());
    EXPECT_EQ(shown<QuickSwitcher>(), nullptr);
}

TEST_F(QuickSwitcherTest, ReturnOnTheCreateRowMakesTheTrimmedBoard) {
    QuickSwitcher& sheet = openSwitcher();
    sheet.field()->setText("  Garden\t");
    EXPECT_EQ(sheet.rowTitles(), (QStringList{"New Board “Garden”"}));
    key(sheet, Qt::Key_Return);
    EXPECT_EQ(openName(app()), "Garden");
    // Four boards were there before, so five means exactly one was added.
    EXPECT_EQ(storedNames().size(), 5u);
    EXPECT_TRUE(board().record.get().sources.empty());
    EXPECT_FALSE(app().showQuickSwitcher.get());
}

TEST_F(QuickSwitcherTest, BlankQueriesNeitherOfferNorCreateABoard) {
    QuickSwitcher& sheet = openSwitcher();
    // A line break and an em space: white space, though not spaces or tabs.
    sheet.field()->setText(QString::fromUtf8("\n\xE2\x80\x83"));
    EXPECT_EQ(sheet.rowCount(), 0);
    // With no row to run, Return still closes the sheet, and the open board stays as it was.
    key(sheet, Qt::Key_Return);
    EXPECT_EQ(storedNames().size(), 4u);
    EXPECT_EQ(openName(app()), "My Files");
    EXPECT_FALSE(app().showQuickSwitcher.get());
}

TEST_F(QuickSwitcherTest, ChoosingTheOpenBoardClosesAndKeepsIt) {
    QuickSwitcher& sheet = openSwitcher();
    // Comparing the object itself, not its name, shows that choosing the open board does not load
    // it a second time.
    auto before = app().current.get();
    key(sheet, Qt::Key_Return);
    EXPECT_EQ(app().current.get(), before);
    EXPECT_FALSE(app().showQuickSwitcher.get());
}

TEST_F(QuickSwitcherTest, ClickingAnywhereOnARowRunsItWhateverIsHighlighted) {
    QuickSwitcher& sheet = openSwitcher();
    type(sheet, "note");
    // The far right of the "Bank notes" row, away from its text.
    QTest::mouseClick(sheet.list()->viewport(), Qt::LeftButton, {}, rowPoint(sheet, 2, -3));
    // Typing left the highlight on "Notes" at row 0, so opening "Bank notes" proves that the
    // clicked row decides.
    EXPECT_EQ(openName(app()), "Bank notes");
    EXPECT_FALSE(app().showQuickSwitcher.get());

    QuickSwitcher& again = openSwitcher();
    type(again, "Fresh");
    // "Fresh" matches no board, so the create row is row 0 and takes a click like any other.
    QTest::mouseClick(again.list()->viewport(), Qt::LeftButton, {}, rowPoint(again, 0, 2));
    EXPECT_EQ(openName(app()), "Fresh");
}

TEST_F(QuickSwitcherTest, EscapeAndClosingClearTheFlagSoItOpensAgainFresh) {
    QuickSwitcher& sheet = openSwitcher();
    type(sheet, "bank");
    key(sheet, Qt::Key_Escape);
    EXPECT_FALSE(app().showQuickSwitcher.get());
    EXPECT_EQ(openName(app()), "My Files");
    // The first sheet may be destroyed here, so `sheet` must not be used from this point on.
    deliverDeletes();

    QuickSwitcher& again = openSwitcher();
    EXPECT_TRUE(again.field()->text().isEmpty());
    EXPECT_EQ(again.rowCount(), 4);
    // Closed as a popup closes when the user clicks elsewhere.
    again.close();
    EXPECT_FALSE(app().showQuickSwitcher.get());
    deliverDeletes();
    EXPECT_NE(&openSwitcher(), nullptr);
}

TEST_F(QuickSwitcherTest, FollowsTheBoardListWhileOpen) {
    QuickSwitcher& sheet = openSwitcher();
    type(sheet, "note");
    // The query stays in force while the list changes. "Notepad" goes before "Notes" because p
    // sorts below s at the first letter where they differ.
    addBoard("Notepad", 4);
    EXPECT_EQ(sheet.rowTitles(), (QStringList{"Notepad", "Notes", "notebook", "Bank notes", "New Board “note”"}));
    // The index is into the app's own board list, where entry 1 is "Notes". Its new name no longer
    // contains the query, so its row disappears while the sheet stays open.
    app().rename(app().boards.get()[1].id, "Later");
    EXPECT_EQ(sheet.rowTitles(), (QStringList{"Notepad", "notebook", "Bank notes", "New Board “note”"}));
}

TEST_F(QuickSwitcherTest, Geometry) {
    QuickSwitcher& sheet = openSwitcher();
    type(sheet, "note");
    EXPECT_EQ(sheet.width(), 460);
    EXPECT_EQ(sheet.list()->height(), 260);
    EXPECT_EQ(sheet.field()->font().pixelSize(), ViewStyle::font(ViewStyle::TextStyle::title3).pixelSize());
    // The search row is padded by 14 on every side.
    const QRect field = sheet.field()->geometry();
    // QRect::right() is the last pixel inside the rectangle, one less than left plus width, hence
    // the extra 1.
    EXPECT_EQ(sheet.width() - field.right() - 1, 14);
    EXPECT_GE(field.top(), 14);
    // The list's content is padded by 6; rows are 2 apart and span its width.
    const QRect viewport = sheet.list()->viewport()->geometry();
    EXPECT_EQ(viewport.left(), 6);
    EXPECT_EQ(viewport.top(), 6);
    const QRect first = sheet.list()->visualRect(sheet.list()->model()->index(0, 0));
    const QRect second = sheet.list()->visualRect(sheet.list()->model()->index(1, 0));
    // The gap of 2 is part of each row's own height, so neighbouring rows touch and no click can
    // fall between them.
    EXPECT_EQ(second.top() - first.top(), first.height());
    EXPECT_EQ(first.width(), viewport.width());
    const int text = QFontMetrics(ViewStyle::font(ViewStyle::TextStyle::body)).height();
    // The content is as high as the body text but at least 16, plus 14 of padding and the gap of
    // 2. A text height of 18 would give 34.
    EXPECT_EQ(first.height(), std::max(text, 16) + 14 + 2);
    // Centred on the window, just under its toolbar.
    auto* toolbar = window->findChild<QToolBar*>("boardToolbar");
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    // Half of the width left over goes on each side: a window 1000 wide puts the sheet 270 in from
    // its left edge.
    EXPECT_EQ(sheet.x(), origin.x() + (window->width() - 460) / 2);
    EXPECT_EQ(sheet.y(), toolbar->mapToGlobal(QPoint(0, toolbar->height())).y());
    // The highlight is the accent at 0.18 on the first row only.
    const QImage image = shoot(sheet, "switcher-create-row");
    EXPECT_GT(colourCount(image), 12);
    // Row rectangles are in viewport coordinates but the image is of the whole sheet, so they are
    // moved by the viewport's offset first.
    const QRect firstInSheet = first.translated(sheet.list()->viewport()->mapTo(&sheet, QPoint()));
    const QColor accent = ViewStyle::accent(sheet.palette());
    const QColor base = sheet.palette().color(QPalette::Window);
    // Ordinary alpha blending by channel: a base of 240 under an accent of 100 gives 0.82 * 240 +
    // 0.18 * 100 = 214.8, cut to 214.
    const QColor tint((1 - 0.18) * base.red() + 0.18 * accent.red(), (1 - 0.18) * base.green() + 0.18 * accent.green(),
                      (1 - 0.18) * base.blue() + 0.18 * accent.blue());
    // A strip 4 pixels wide near the right end of the row, where the short titles do not reach and
    // only the background should show.
    const QRect probe(firstInSheet.right() - 30, firstInSheet.center().y(), 4, 1);
    EXPECT_TRUE(hasColourNear(image, probe, tint, 12));
    const QRect secondInSheet = second.translated(sheet.list()->viewport()->mapTo(&sheet, QPoint()));
    // The tolerance is tighter than for the first row, so that a plain background only roughly
    // like the tint is not taken for a highlight.
    EXPECT_FALSE(hasColourNear(image, QRect(secondInSheet.right() - 30, secondInSheet.center().y(), 4, 1), tint, 6));
}

TEST_F(QuickSwitcherTest, ScreenshotListingAll) {
    QuickSwitcher& sheet = openSwitcher();
    // More than 12 colours only shows that something was drawn; it does not compare the picture
    // with a reference.
    EXPECT_GT(colourCount(shoot(sheet, "switcher-all")), 12);
}

// The board library could not be opened: open and create do nothing.
class QuickSwitcherWithoutStore : public WindowFixture {};

TEST_F(QuickSwitcherWithoutStore, ReturnOnlyCloses) {
    // A plain file takes the place where a folder is needed, so the store cannot be opened. The
    // temporary stream closes at the end of the statement, which puts the file on disk before the
    // app is used below.
    std::ofstream(data.path() / "Tesselwick") << "not a folder";
    installSheetPieces(pieces, app());
    ASSERT_EQ(app().store(), nullptr);
    openWindow();
    app().showQuickSwitcher.set(true);
    QCoreApplication::processEvents();
    QuickSwitcher* sheet = nullptr;
    // This fixture has no `openSwitcher`, so the sheet is looked for among the top-level widgets;
    // hidden ones are skipped.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<QuickSwitcher*>(widget); found && found->isVisible()) sheet = found;
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->field(), "Garden");
    // The create row is offered even without a store. Running it must leave no current board and
    // an empty list.
    EXPECT_EQ(sheet->rowCount(), 1);
    QTest::keyClick(sheet->field(), Qt::Key_Return);
    EXPECT_FALSE(app().showQuickSwitcher.get());
    EXPECT_EQ(app().current.get(), nullptr);
    EXPECT_TRUE(app().boards.get().empty());
}

}  // namespace tesselwick::testing
