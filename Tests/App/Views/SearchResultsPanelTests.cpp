/*
 * Checks the search panel's summary, rows, headings, buttons and geometry against the state of the
 * board. Many tests write the result lists straight into the board's values, which the panel
 * follows without a turn of the event loop; others run the real searches and must first advance
 * the loop and let background work settle. The board keeps the complete lists, the model cuts them
 * down to rows and headings, and the delegate shortens long texts as they are shown. The summary
 * is worked out from the board and not from the rows, so the two can differ in number.
 */
#include <QToolButton>

#include "SidebarSearchFixture.h"
#include "Views/ElidedLabel.h"
#include "Views/SearchResultDelegate.h"

namespace tesselwick::testing {

using SearchResultsPanelTest = SidebarSearchFixture;

namespace {

// The lists may hold the same id many times and each entry counts, so one file can stand in for
// 150 matches.
std::vector<UUID> repeated(const UUID& id, std::size_t count) { return std::vector<UUID>(count, id); }

}  // namespace

TEST_F(SearchResultsPanelTest, SummaryByStateAndCounts) {
    openWindowOnFiles();
    const UUID red = cardID("red.png");
    const UUID note = addNote(app());
    SearchFilter images;
    images.categories.insert(FileCategory::image);
    struct Case {
        const char* text;
        bool scoped;
        SearchFilter filter;
        std::size_t names, contents, related;
        std::optional<UUID> similar;
        const char* summary;
    };
    // The rules in order of precedence: a similar source decides the text first, and without a
    // card that has a file it is called "file". Next, a scope with blank text and no filter gives
    // the prompt. Otherwise the three lists are added up, as in 150 + 20 + 5 = 175. Spaces, tabs
    // and no-break spaces count as blank, but a line break does not.
    const Case cases[] = {
        {"zzz", false, {}, 0, 0, 0, {}, "No matches"},
        {"red", false, {}, 1, 0, 0, {}, "1 match"},
        {"red", false, {}, 1, 1, 0, {}, "2 matches"},
        {"red", false, {}, 150, 20, 5, {}, "175 matches"},
        {"", true, {}, 3, 0, 0, {}, "Type to search this group"},
        {" \t\u00A0", true, {}, 3, 0, 0, {}, "Type to search this group"},
        {"\n", true, {}, 3, 0, 0, {}, "3 matches"},
        {"", true, images, 3, 0, 0, {}, "3 matches"},
        {"red", false, {}, 0, 0, 4, red, "Similar to red.png"},
        {"", true, {}, 0, 0, 4, UUID::random(), "Similar to file"},
        {"", false, {}, 0, 0, 4, note, "Similar to file"},
    };
    for (const Case& c : cases) {
        // Each case sets all seven values, so nothing is carried over from the case before.
        board().searchText.set(c.text);
        board().searchScope.set(c.scoped ? std::optional(UUID::random()) : std::nullopt);
        board().filter.set(c.filter);
        board().searchResults.set(repeated(red, c.names));
        board().contentMatches.set(repeated(red, c.contents));
        board().relatedMatches.set(repeated(red, c.related));
        board().similarSource.set(c.similar);
        EXPECT_EQ(SearchResultsPanel::summary(board()), c.summary) << c.text << " " << c.names;
        // No loop turn comes before this, so the label must already have followed the last value
        // set.
        EXPECT_EQ(panel().summaryLabel()->text().toStdString(), c.summary);
        // Visibility is asked relative to the panel, so the answer does not depend on whether the
        // panel itself is showing.
        EXPECT_EQ(panel().closeSimilarButton()->isVisibleTo(&panel()), c.similar.has_value()) << c.summary;
    }
}

TEST_F(SearchResultsPanelTest, ListsAreCappedHeadedAndSkipCardsWithoutFiles) {
    openWindowOnFiles();
    const UUID red = cardID("red.png");
    const UUID plan = cardID("plan.txt");
    const UUID note = addNote(app());
    board().searchText.set("x");
    std::vector<UUID> names = repeated(red, 150);
    names[1] = note;             // no path: no row
    names[2] = UUID::random();   // no card: no row
    board().searchResults.set(names);
    board().contentMatches.set(repeated(plan, 60));
    board().relatedTerms.set({"garden", "plan", "seeds", "spring", "soil"});
    board().relatedMatches.set(repeated(red, 70));

    SearchResultsModel& model = *panel().model();
    int rows = 0;
    QStringList headings;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.kind(row) == SearchResultsModel::Kind::heading)
            headings << model.index(row).data().toString();
        else
            ++rows;
    }
    // The cap of 100 names is applied before entries without a file are skipped: 150 are cut to
    // 100, and the two without rows leave 98. Skipping first would leave 148 and so fill all 100.
    // The other two lists, of 60 and 70, are cut to 50 each.
    EXPECT_EQ(rows, 98 + 50 + 50);
    // Names come first and have no heading. The related heading names the first four of the five
    // terms.
    EXPECT_EQ(headings, QStringList({"In contents", "Related · garden, plan, seeds, spring"}));
    EXPECT_EQ(panelLines().front(), "red.png|~/Files");
    // The 98 name rows take indexes 0 to 97, so the first heading is at 98.
    EXPECT_EQ(panelLines().at(98), "# In contents");
    EXPECT_EQ(panelLines().at(99), "plan.txt|~/Files");
    // The summary counts the uncapped lists, including the two entries without rows: 150 + 60 + 70
    // = 280.
    EXPECT_EQ(SearchResultsPanel::summary(board()), "280 matches");

    // Related without terms; the look-alikes of a file have no heading.
    board().contentMatches.set({});
    board().searchResults.set({});
    board().relatedTerms.set({});
    EXPECT_EQ(panelLines().front(), "# Related");
    board().similarSource.set(red);
    // The same 70 matches now give 50 lines where there were 51, because the heading has gone.
    EXPECT_EQ(panelLines().size(), 50);
    EXPECT_EQ(panelLines().front(), "red.png|~/Files");

    // No matches at all: no rows and no headings.
    board().similarSource.set(std::nullopt);
    board().relatedMatches.set({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(panel().summaryLabel()->text(), "No matches");
}

TEST_F(SearchResultsPanelTest, ARowDrawsNothingOnceItsCardIsGone) {
    openWindowOnFiles();
    // A loose card: deleting it changes no group, so nothing refreshes the panel at once.
    const UUID loose = addFileCard((files.path() / "loose.txt").string());
    board().searchText.set("loose");
    board().searchResults.set({loose});
    SearchResultsModel& model = *panel().model();
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex index = model.index(0);
    EXPECT_EQ(index.data().toString(), "loose.txt");
    EXPECT_FALSE(index.data(Qt::DecorationRole).value<QPixmap>().isNull());
    // Deleted before the next refresh: the row reads no card and takes no click.
    board().perform("Delete", [&](Transaction& change) { change.remove(loose); });
    // The row outlives its card until the next refresh, so the model has to look the card up on
    // every read and return an invalid value when it is missing.
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_FALSE(index.data().isValid());
    EXPECT_FALSE(index.data(SearchResultsModel::pathRole).isValid());
    // Starts from an empty selection, so that a selection afterwards could only come from the
    // activation.
    board().setSelection({});
    panel().activate(0);
    EXPECT_TRUE(board().selection().empty());
    // The search follows the deleted card away.
    loop->advance(1);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(SearchResultsPanelTest, ScopeChipNamesTheGroupAndBothCloseButtonsClear) {
    openWindowOnFiles();
    const UUID trip = addGroup("Trip & <b>Co</b>", CanvasColor::red, Rect{0, -3000, 400, 300});
    board().searchWithin(trip);
    EXPECT_TRUE(panel().isVisibleTo(window.get()));
    EXPECT_TRUE(panel().scopeChip()->isVisibleTo(&panel()));
    EXPECT_EQ(panel().scopeLabel()->text(), "In “Trip & <b>Co</b>”");
    EXPECT_EQ(panel().summaryLabel()->text(), "Type to search this group");
    EXPECT_EQ(panel().clearScopeButton()->toolTip(), "Search the whole board");

    // Both changes to the group reach the label at once. An empty name is shown as it is, while
    // "Untitled" stands for a group that no longer exists.
    board().perform("Rename", [&](Transaction& change) { change.update(trip, [](CanvasItem& g) { g.text = ""; }); });
    EXPECT_EQ(panel().scopeLabel()->text(), "In “”");
    board().perform("Delete", [&](Transaction& change) { change.remove(trip); });
    EXPECT_EQ(panel().scopeLabel()->text(), "In “Untitled”");
    // Deleting the group has left the scope set, so it takes this click to clear it and hide the
    // chip.
    QTest::mouseClick(panel().clearScopeButton(), Qt::LeftButton);
    EXPECT_FALSE(board().searchScope.get());
    EXPECT_FALSE(panel().scopeChip()->isVisibleTo(&panel()));

    board().similarSource.set(cardID("red.png"));
    EXPECT_EQ(panel().closeSimilarButton()->toolTip(), "Close");
    ASSERT_TRUE(panel().closeSimilarButton()->isVisibleTo(&panel()));
    QTest::mouseClick(panel().closeSimilarButton(), Qt::LeftButton);
    EXPECT_FALSE(board().similarSource.get());
}

TEST_F(SearchResultsPanelTest, AClickSelectsTheCardAndFocusesItWhenThereIsACanvas) {
    openWindowOnFiles();
    auto canvas = std::make_shared<FakeCanvas>();
    board().setCanvas(canvas);
    const UUID plan = cardID("plan.txt");
    board().searchText.set("p");
    board().searchResults.set({cardID("red.png")});
    board().contentMatches.set({plan});
    QListView* list = panel().list();
    // The list needs a real size and a finished layout, or visualRect gives no usable place to
    // click. The rows are red.png at 0, the heading at 1 and plan.txt at 2.
    list->resize(300, 300);
    QCoreApplication::processEvents();
    // The heading takes no click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(panel().model()->index(1)).center());
    EXPECT_TRUE(canvas->ids.empty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(panel().model()->index(2)).center());
    EXPECT_EQ(board().selection(), IDSet{plan});
    // Exactly one id shows that the canvas was asked once, and that the click on the heading added
    // nothing.
    EXPECT_EQ(canvas->ids, (std::vector<UUID>{plan}));

    // Without a canvas there is nothing to focus, but the click must still select the card.
    board().setCanvas({});
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(panel().model()->index(0)).center());
    EXPECT_EQ(board().selection(), IDSet{cardID("red.png")});
}

TEST_F(SearchResultsPanelTest, RealContentSearchAndFindSimilar) {
    openWindowOnFiles();
    // "garden" is only inside plan.txt.
    board().setSearchText("garden");
    for (int round = 0; round < 5; ++round) {
        // Goes just past the delay before a content search starts, then waits for the background
        // work. Further rounds give work that was only scheduled in an earlier round its turn.
        loop->advance(BoardController::kContentSearchDelay + 0.1);
        settle();
    }
    EXPECT_TRUE(board().searchResults.get().empty());
    const QStringList found = panelLines();
    const qsizetype heading = found.indexOf("# In contents");
    // A missing heading gives -1, so stopping here keeps an empty list from reaching the lookup of
    // row 1.
    ASSERT_EQ(heading, 0) << found.join("; ").toStdString();
    EXPECT_EQ(found.at(1), "plan.txt|~/Files");
    EXPECT_EQ(board().contentMatches.get().size(), 1u);

    board().setSearchText("");
    settle();
    board().findSimilar(cardID("red.png"));
    settle();
    EXPECT_EQ(panel().summaryLabel()->text(), "Similar to red.png");
    const QStringList lines = panelLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_FALSE(lines.front().startsWith("#"));
    // The file that was asked about must not be listed among its own look-alikes.
    EXPECT_FALSE(lines.contains("red.png|~/Files"));
    // With no heading and fewer matches than the cap, there is one line for each match.
    EXPECT_EQ(static_cast<std::size_t>(lines.size()), board().relatedMatches.get().size());
}

TEST_F(SearchResultsPanelTest, PanelGeometryGrowsWithItsRowsToTheCap) {
    openWindowOnFiles();
    window->resize(1200, 900);
    const UUID red = cardID("red.png");
    board().searchText.set("red");
    board().searchResults.set({red});
    loop->advance(0.1);
    SearchResultsPanel& view = panel();
    EXPECT_EQ(view.width(), 300);
    const int oneRow = view.height();
    EXPECT_EQ(oneRow, view.sizeHint().height());
    board().searchResults.set(repeated(red, 3));
    // The height follows at once and by whole rows: two more entries add exactly two row heights.
    EXPECT_EQ(view.height(), oneRow + 2 * SearchResultDelegate::rowHeight());
    board().searchResults.set(repeated(red, 150));
    // From here the height stays at 420 and the list scrolls; the model has its own limit of 100
    // rows.
    EXPECT_EQ(view.height(), 420);
    EXPECT_EQ(view.list()->model()->rowCount(), 100);
    // Top right of the board, 12 in.
    EXPECT_EQ(view.geometry().right(), boardView().width() - 1 - 12);
    EXPECT_EQ(view.y(), 12);

    // A row: 4 above and below, the 20 × 20 icon 12 in, the texts 8 after it.
    const QRect row(0, 0, 300, SearchResultDelegate::rowHeight());
    // The taller of the icon and the two lines of text sets the height. With line heights of 16
    // and 13, that is 8 + max(20, 16 + 1 + 13) = 38.
    EXPECT_EQ(SearchResultDelegate::rowHeight(),
              8 + std::max(20, QFontMetrics(SearchResultDelegate::nameFont()).height() + 1 +
                                   QFontMetrics(SearchResultDelegate::folderFont()).height()));
    EXPECT_EQ(SearchResultDelegate::iconRect(row).size(), QSize(20, 20));
    EXPECT_EQ(SearchResultDelegate::iconRect(row).left(), 12);
    // 12 for the inset, 20 for the icon and 8 for the gap make 40.
    EXPECT_EQ(SearchResultDelegate::textRect(row).left(), 40);
    // QRect::right() is left + width - 1, so an inset of 12 in a row 300 wide ends at 287.
    EXPECT_EQ(SearchResultDelegate::textRect(row).right(), 300 - 12 - 1);
    EXPECT_EQ(SearchResultDelegate::headingHeight(), 8 + QFontMetrics(SearchResultDelegate::headingFont()).height());
    EXPECT_EQ(SearchResultDelegate::headingFont().weight(), QFont::DemiBold);
    EXPECT_EQ(view.summaryLabel()->font().weight(), QFont::DemiBold);
    EXPECT_EQ(view.summaryLabel()->mapTo(&view, QPoint()).x(), 12);

    // Long names are cut in the middle, folders at the head.
    const std::string deep = "/" + std::string(60, 'd') + "/levels";
    const UUID longName = addFileCard(files.path().string() + deep + "/" + std::string(80, 'n') + "-end.txt");
    board().searchResults.set({longName});
    const QModelIndex index = view.model()->index(0);
    const QString name = SearchResultDelegate::shownName(index, 300);
    EXPECT_TRUE(name.startsWith("nnn") && name.endsWith("-end.txt") && name.contains(QChar(0x2026))) << name.toStdString();
    const QString folder = SearchResultDelegate::shownFolder(index, 300);
    EXPECT_TRUE(folder.startsWith(QChar(0x2026)) && folder.endsWith("/levels")) << folder.toStdString();
    // The model still returns the whole folder, with the test's files folder written as "~"; only
    // the delegate's text is cut.
    EXPECT_EQ(index.data(SearchResultsModel::folderRole).toString(), QString::fromStdString("~" + deep));
}

}  // namespace tesselwick::testing
