#include <QLineEdit>
#include <QPlainTextEdit>

#include "Views/InboxBar.h"
#include "Views/OrganizeBar.h"
#include "Views/ZoomControl.h"
#include "WindowFixture.h"

namespace tesselwick::testing {

namespace {

// A stand-in overlay whose content has this size.
class StandIn : public QWidget {
public:
    StandIn(QSize size, QWidget* parent) : QWidget(parent), size_(size) {}
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

// Returns a builder that ignores the controller and makes a widget with a fixed size hint. The
// lambda keeps only the pointer `name`, so the text must outlive the builder; the string literals
// passed here do. The parent handed to the builder owns the widget.
WindowPieces::BoardPiece standIn(const char* name, QSize size) {
    return [name, size](const std::shared_ptr<BoardController>&, QWidget* parent) {
        auto* widget = new StandIn(size, parent);
        widget->setObjectName(name);
        return widget;
    };
}

}  // namespace

using BoardViewTest = WindowFixture;

// Walks the panel through each way a search can be active: text, a scope, a similar source or a
// category filter.
TEST_F(BoardViewTest, TheSearchPanelFollowsTheSearchState) {
    pieces.searchResultsPanel = standIn("results", {300, 400});
    openWindow();
    QWidget* panel = boardView().searchPanel();
    ASSERT_TRUE(panel);
    struct Case {
        const char* text;
        bool scoped, similar;
        SearchFilter filter;
        bool shows;
    };
    SearchFilter types;
    types.categories.insert(FileCategory::image);
    // Spaces or a tab alone do not count as a search, but a newline does. With empty text, any one
    // of scope, similar source or filter is enough to show the panel.
    const Case cases[] = {
        {"", false, false, {}, false},   {"   ", false, false, {}, false}, {"\t", false, false, {}, false},
        {"a", false, false, {}, true},   {"\n", false, false, {}, true},   {"", true, false, {}, true},
        {"", false, true, {}, true},     {"", false, false, types, true},
    };
    for (const Case& c : cases) {
        // All four values are set in every case, so a scope or filter from one row cannot keep the
        // panel open in the next.
        board().setSearchText(c.text);
        board().searchScope.set(c.scoped ? std::optional(UUID::random()) : std::nullopt);
        board().similarSource.set(c.similar ? std::optional(UUID::random()) : std::nullopt);
        board().filter.set(c.filter);
        // isVisibleTo asks about visibility relative to the board view, so the result does not
        // depend on the window itself being on screen.
        EXPECT_EQ(panel->isVisibleTo(&boardView()), c.shows) << "'" << c.text << "' " << c.scoped << c.similar;
    }
}

TEST_F(BoardViewTest, TheEmptyBoardInvitationNeedsNoCardsAndNoFolders) {
    pieces.emptyBoard = standIn("invitation", {400, 200});
    openWindow();
    ASSERT_TRUE(boardView().emptyBoard());
    EXPECT_TRUE(boardView().emptyBoard()->isVisibleTo(&boardView()));
    // An empty folder: no cards, one folder.
    std::filesystem::create_directories(files.path() / "empty");
    app().createBoard("Empty folder", {(files.path() / "empty").string()});
    settle();
    deliverDeletes();
    // isEmpty is true for this board as well, so it cannot decide alone: one folder without any
    // files is enough to hide the invitation.
    EXPECT_TRUE(board().isEmpty.get());
    EXPECT_FALSE(boardView().emptyBoard()->isVisibleTo(&boardView()));
}

TEST_F(BoardViewTest, TheStatusCapsuleShowsTheScanBeforeIndexing) {
    openWindow();
    MaterialCapsule* capsule = boardView().statusCapsule();
    struct Case {
        std::optional<std::string> scan, indexing, shown;
    };
    // When both values are set the scan wins, as in the first row; indexing shows once the scan is
    // null. A line break in the status becomes a space, so "two\nlines" reads "two lines". With
    // both null the capsule hides, and its text is not checked.
    const Case cases[] = {
        {"Reading Files…", "Reading files for search… 1 of 9", "Reading Files…"},
        {std::nullopt, "Reading files for search… 1 of 9", "Reading files for search… 1 of 9"},
        {"two\nlines", std::nullopt, "two lines"},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        board().scanStatus.set(c.scan);
        board().indexingStatus.set(c.indexing);
        EXPECT_EQ(capsule->isVisibleTo(&boardView()), c.shown.has_value());
        if (c.shown) {
            EXPECT_EQ(boardView().statusLabel()->text().toStdString(), *c.shown);
        }
    }
    // QLabel guesses the format by default; plain text keeps a status that happens to contain tags
    // from being drawn as markup.
    EXPECT_EQ(boardView().statusLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(boardView().statusLabel()->font().pixelSize(), 12);
}

// Return picks from the first non-empty list, in the order names, contents, related.
TEST_F(BoardViewTest, ReturnInTheSearchFieldSelectsTheFirstMatch) {
    BoardView& view = openWindowOnFiles();
    std::vector<UUID> ids;
    for (const auto& [id, item] : board().document().items())
        if (item.kind == ItemKind::file) ids.push_back(id);
    ASSERT_GE(ids.size(), 3u);
    QLineEdit* field = window->findChild<QLineEdit*>("boardSearchField");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholderText(), "Search files");
    struct Case {
        std::vector<UUID> names, contents, related;
        std::optional<UUID> selected;
    };
    // The second row lists ids[1] before ids[0], so selecting ids[1] shows that the order of the
    // matches counts and not the order of the document. The last row has no matches and must leave
    // the selection empty.
    const Case cases[] = {
        {{ids[0]}, {ids[1]}, {ids[2]}, ids[0]},
        {{}, {ids[1], ids[0]}, {ids[2]}, ids[1]},
        {{}, {}, {ids[2]}, ids[2]},
        {{}, {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        board().setSelection({});
        board().searchResults.set(c.names);
        board().contentMatches.set(c.contents);
        board().relatedMatches.set(c.related);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(board().selection(), c.selected ? IDSet{*c.selected} : IDSet{});
    }
    // With the canvas gone the selection is still set.
    board().setCanvas({});
    // The last case left the selection and the other two lists empty, so ids[1] can only come from
    // this Return.
    board().searchResults.set({ids[1]});
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(board().selection(), IDSet{ids[1]});
    (void)view;
}

TEST_F(BoardViewTest, TypingIntoTheSearchFieldSearchesAtOnce) {
    openWindowOnFiles();
    QLineEdit* field = window->findChild<QLineEdit*>("boardSearchField");
    QTest::keyClicks(field, "plan");
    EXPECT_EQ(board().searchText.get(), "plan");
    // The link also runs the other way: text set on the board replaces what was typed in the
    // field.
    board().setSearchText("other");
    EXPECT_EQ(field->text(), "other");
}

// The first Escape ends the search and its results, wherever it was started
// from; the next leaves the field for the board.
TEST_F(BoardViewTest, EscapeInTheSearchFieldEndsTheSearchThenLeavesTheField) {
    pieces.searchResultsPanel = standIn("results", {300, 400});
    BoardView& view = openWindowOnFiles();
    QWidget* panel = view.searchPanel();
    QLineEdit* field = window->findChild<QLineEdit*>("boardSearchField");
    ASSERT_TRUE(panel && field);
    const UUID someID = board().document().items().begin()->first;
    struct Case {
        const char* typed;
        bool scoped, similar;
    };
    // The cases with nothing typed stand for searches started outside the field, by a scope or a
    // similar source alone.
    const Case cases[] = {{"plan", false, false}, {"plan", true, false}, {"", true, false}, {"", false, true}};
    for (const Case& c : cases) {
        // The second Escape of the previous case moved the focus to the canvas, so it has to be
        // brought back.
        field->setFocus();
        QTest::keyClicks(field, c.typed);
        if (c.scoped) board().searchScope.set(someID);
        if (c.similar) board().similarSource.set(someID);
        // The panel must be showing first, or finding it hidden after Escape would prove nothing.
        ASSERT_TRUE(panel->isVisibleTo(&view)) << c.typed << c.scoped << c.similar;

        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_EQ(field->text(), "");
        EXPECT_EQ(board().searchText.get(), "");
        EXPECT_FALSE(board().searchScope.get());
        EXPECT_FALSE(board().similarSource.get());
        EXPECT_FALSE(panel->isVisibleTo(&view)) << c.typed << c.scoped << c.similar;
        EXPECT_EQ(QApplication::focusWidget(), field) << "the first Escape left the field";

        // Nothing is left to clear now, so the same key hands the focus to the canvas.
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_EQ(QApplication::focusWidget(), view.canvas());
    }
}

TEST_F(BoardViewTest, ANoteTypedInPlaceIsStoredInTheOldBoardAfterASwitch) {
    BoardRecord second = addBoard("Second", 5);
    openWindow();
    // Taken before the switch, because board() follows the open board and would then give the
    // second board's id.
    const UUID first = board().record.get().id;
    CanvasView* canvas = boardView().canvas();
    canvas->createTextItem(ItemKind::note, {100, 100});
    auto* editor = static_cast<QPlainTextEdit*>(canvas->textEditor().data());
    ASSERT_TRUE(editor);
    editor->insertPlainText("Remember the milk");
    // The editor is still open with its text when the board changes, so the switch itself has to
    // bring the note into the first board's store.
    app().open(second.id);
    deliverDeletes();
    loop->advance(5);
    std::vector<CanvasItem> stored = openStore()->items(first);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text, "Remember the milk");
}

TEST_F(BoardViewTest, OverlaysSitAtTheirCornersSizedToTheirContent) {
    pieces.searchResultsPanel = standIn("results", {300, 400});
    pieces.guideCard = standIn("guide", {260, 120});
    pieces.guideGlow = standIn("glow", {10, 10});
    openWindowOnFiles();
    BoardView& view = boardView();
    // The expected positions below are all worked out from this size of 1000 by 700.
    view.resize(1000, 700);
    board().setSearchText("x");
    board().scanStatus.set("Reading Files…");
    board().inboxCount.set(2);
    board().organizeState.set(OrganizeState::running(0.4, "Reading files…"));
    loop->advance(1);  // the organize bar has moved in
    view.layoutOverlays();
    const QRect area = view.rect();
    EXPECT_EQ(view.canvas()->geometry(), area);
    EXPECT_EQ(view.guideGlow()->geometry(), area);
    const QRect stack = view.zoomStack()->geometry();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. With a margin of 14
    // the edges fall at 986 and 686.
    EXPECT_EQ(stack.right() + 1, 1000 - 14);
    EXPECT_EQ(stack.bottom() + 1, 700 - 14);
    // The guide card stands 14 above the zoom control, and their right edges line up.
    EXPECT_EQ(view.guideCard()->geometry().bottom() + 1 + 14, view.zoomControl()->geometry().top());
    EXPECT_EQ(view.zoomControl()->geometry().right(), view.guideCard()->geometry().right());
    const QRect organize = view.organizeBar()->geometry();
    EXPECT_EQ(organize.bottom() + 1, 700 - 18);
    // The tolerance of 1 allows for rounding when the bar's width is odd.
    EXPECT_NEAR(organize.center().x(), 500, 1);
    const QRect inbox = view.inboxBar()->geometry();
    EXPECT_EQ(inbox.top(), 12);
    EXPECT_NEAR(inbox.center().x(), 500, 1);
    EXPECT_EQ(view.statusCapsule()->geometry().topLeft(), QPoint(12, 12));
    EXPECT_LT(inbox.width(), 1000);
    // The results panel keeps its corner's right edge; the Inbox bar would lie
    // over its top at this width, so it starts below the bar, and returns to
    // the corner when the bar empties.
    EXPECT_EQ(view.searchPanel()->geometry(), QRect(1000 - 12 - 300, inbox.bottom() + 1 + 12, 300, 400));
    board().inboxCount.set(0);
    view.layoutOverlays();
    EXPECT_EQ(view.searchPanel()->geometry(), QRect(1000 - 12 - 300, 12, 300, 400));
    board().inboxCount.set(2);
    // Later overlays lie above earlier ones, all above the canvas.
    const QObjectList& children = view.children();
    // Qt paints sibling widgets in the order of the child list, so a higher index means further to
    // the front.
    auto order = [&](QObject* w) { return children.indexOf(w); };
    EXPECT_LT(order(view.canvas()), order(view.guideGlow()));
    EXPECT_LT(order(view.guideGlow()), order(view.searchPanel()));
    EXPECT_LT(order(view.searchPanel()), order(view.organizeBar()));
    EXPECT_LT(order(view.organizeBar()), order(view.zoomStack()));
    EXPECT_LT(order(view.zoomStack()), order(view.inboxBar()));
    EXPECT_LT(order(view.inboxBar()), order(view.statusCapsule()));
}

}  // namespace tesselwick::testing
