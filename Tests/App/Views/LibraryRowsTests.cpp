/*
 * Drives the sidebar's library rows through an open window. The tests change the board or the
 * shelf double, or click a row, and then read back the row's config, the board's state or the
 * calls that were recorded. Each test opens the window before it touches rows or board. Selection
 * and counts are read straight after a value is set, with no event processing in between, so the
 * rows have to follow within the change notification itself. Geometry is the exception and is read
 * only once the layouts have settled.
 */
#include "SidebarSearchFixture.h"
#include "Views/SidebarSection.h"

namespace tesselwick::testing {

using LibraryRowsTest = SidebarSearchFixture;

namespace {

using Span = SearchFilter::ModifiedWithin;

// Whatever is not passed keeps its SearchFilter default, so the result can be compared whole with
// the board's filter.
SearchFilter rowFilterOf(std::set<FileCategory> categories, Span span, std::optional<std::string> tag) {
    SearchFilter filter;
    filter.categories = std::move(categories);
    filter.modifiedWithin = span;
    filter.tag = std::move(tag);
    return filter;
}

}  // namespace

// Sets each input directly on the board's observables and on the shelf, then compares the static
// searching() rule and the selection of all four rows with the table.
TEST_F(LibraryRowsTest, SearchingAndEachRowsSelectionFollowTheBoardAndTheShelf) {
    openWindowOnFiles();
    LibraryRows& rows = libraryRows();
    struct Case {
        const char* text;
        bool scoped;
        Span span;
        std::set<FileCategory> categories;
        std::optional<std::string> tag;
        bool shelfVisible, shelfPeeking;
        bool searching, allFiles, recent, shelfRow;
    };
    // Spaces, tabs, no-break and ideographic spaces leave the board not searching, while a lone
    // newline or a scope counts as searching and deselects All Files. A tag, or a span of a day,
    // selects neither All Files nor Recent. A week selects Recent even beside a tag, but not
    // beside a category. The shelf row needs a shelf that is visible and not peeking, whatever the
    // filter says.
    const Case cases[] = {
        {"", false, Span::any, {}, {}, false, false, false, true, false, false},
        {"   ", false, Span::any, {}, {}, false, false, false, true, false, false},
        {"\t\u00A0\u3000", false, Span::any, {}, {}, false, false, false, true, false, false},
        {"\n", false, Span::any, {}, {}, false, false, true, false, false, false},
        {" plan ", false, Span::any, {}, {}, false, false, true, false, false, false},
        {"", true, Span::any, {}, {}, false, false, true, false, false, false},
        {"", false, Span::any, {}, "Work", false, false, false, false, false, false},
        {"", false, Span::day, {}, {}, false, false, false, false, false, false},
        {"", false, Span::week, {}, {}, false, false, false, false, true, false},
        {"", false, Span::week, {}, "Work", false, false, false, false, true, false},
        {"", false, Span::week, {FileCategory::image}, {}, false, false, false, false, false, false},
        {"", false, Span::any, {}, {}, true, false, false, true, false, true},
        {"", false, Span::any, {}, {}, true, true, false, true, false, false},
    };
    for (const Case& c : cases) {
        // Text, scope, filter and shelf are all set again for each case, so nothing carries over
        // from the case before and the order of the table does not matter.
        board().searchText.set(c.text);
        // Being scoped is enough to count as a search: the id is random and need not belong to a
        // group on the board.
        board().searchScope.set(c.scoped ? std::optional(UUID::random()) : std::nullopt);
        board().filter.set(rowFilterOf(c.categories, c.span, c.tag));
        shelf->set(c.shelfVisible, c.shelfPeeking, 0);
        // The shelf flags are not part of the label, so the first case and the last two share one;
        // the failing expectation tells them apart.
        const std::string label = std::string("'") + c.text + "' scoped " + std::to_string(c.scoped) + " span " +
                                  std::string(text(c.span)) + " tag " + c.tag.value_or("-");
        EXPECT_EQ(LibraryRows::searching(board()), c.searching) << label;
        EXPECT_EQ(rows.row(LibraryRows::allFiles)->config().selected, c.allFiles) << label;
        EXPECT_EQ(rows.row(LibraryRows::recent)->config().selected, c.recent) << label;
        EXPECT_EQ(rows.row(LibraryRows::shelf)->config().selected, c.shelfRow) << label;
        EXPECT_FALSE(rows.row(LibraryRows::inbox)->config().selected) << label;
    }
}

// Clears a search made of text, scope and filter with one click, and checks the order of the steps
// as well as the end state.
TEST_F(LibraryRowsTest, AllFilesClearsTextScopeAndFilterInOrderThenFitsTheBoard) {
    openWindowOnFiles();
    auto canvas = std::make_shared<FakeCanvas>();
    board().setCanvas(canvas);
    board().setSearchText("plan");
    // Text, filter and scope all get a value first, so that clearing each one is a real change its
    // observer can report.
    board().setFilter(rowFilterOf({FileCategory::text}, Span::week, "Work"));
    board().searchWithin(board().groups().front().id);
    ASSERT_TRUE(board().searchScope.get());
    EXPECT_FALSE(libraryRows().row(LibraryRows::allFiles)->config().selected);

    std::vector<std::string> steps;
    auto step = [&](const char* name) {
        // Each step notes whether the fit has come yet.
        const bool fitted = std::find(canvas->calls.begin(), canvas->calls.end(), "zoomToFit animated") != canvas->calls.end();
        steps.push_back(std::string(name) + (fitted ? " after fit" : ""));
    };
    // The observations are declared after steps, step and canvas, so they are destroyed before the
    // things their callbacks refer to.
    Observation text = board().searchText.observe([&](const auto&) { step("text"); });
    Observation scope = board().searchScope.observe([&](const auto&) { step("scope"); });
    Observation filter = board().filter.observe([&](const auto&) { step("filter"); });
    QTest::mouseClick(libraryRows().row(LibraryRows::allFiles), Qt::LeftButton);
    // Further notifications in between are accepted: only the first entry and the last two are
    // fixed. A change that came after the fit would carry the suffix " after fit" and fail these
    // comparisons, so they also prove that the fit comes last.
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front(), "text");
    EXPECT_EQ(std::vector<std::string>(steps.end() - 2, steps.end()), (std::vector<std::string>{"scope", "filter"}));
    EXPECT_EQ(canvas->calls.back(), "zoomToFit animated");
    EXPECT_EQ(board().searchText.get(), "");
    EXPECT_FALSE(board().searchScope.get());
    EXPECT_EQ(board().filter.get(), SearchFilter{});
    EXPECT_TRUE(libraryRows().row(LibraryRows::allFiles)->config().selected);

    // Without a canvas the same click skips only the fit.
    board().setCanvas({});
    board().setSearchText("plan");
    QTest::mouseClick(libraryRows().row(LibraryRows::allFiles), Qt::LeftButton);
    EXPECT_EQ(board().searchText.get(), "");
}

// Clicks Recent from several starting filters and compares the whole filter afterwards, so a lost
// category or tag fails too.
TEST_F(LibraryRowsTest, RecentTogglesAWeekKeepingKindsAndTag) {
    openWindowOnFiles();
    SidebarRow* recent = libraryRows().row(LibraryRows::recent);
    struct Case {
        SearchFilter before;
        SearchFilter after;
    };
    // The click goes by the span alone: a week turns into any, while any and day both turn into a
    // week. Day with "Work" therefore becomes a week with "Work". The last case shows that the
    // toggle does not follow the row's look: with a category set the row is not selected, yet the
    // click still clears the week.
    const Case cases[] = {
        {rowFilterOf({}, Span::any, {}), rowFilterOf({}, Span::week, {})},
        {rowFilterOf({}, Span::week, {}), rowFilterOf({}, Span::any, {})},
        {rowFilterOf({}, Span::day, "Work"), rowFilterOf({}, Span::week, "Work")},
        {rowFilterOf({FileCategory::image}, Span::week, {}), rowFilterOf({FileCategory::image}, Span::any, {})},
    };
    for (const Case& c : cases) {
        board().setFilter(c.before);
        QTest::mouseClick(recent, Qt::LeftButton);
        EXPECT_EQ(board().filter.get(), c.after) << text(c.before.modifiedWithin);
    }
}

TEST_F(LibraryRowsTest, CountsAppearFromOneAndTheRowsCarryTheirTooltips) {
    openWindowOnFiles();
    LibraryRows& rows = libraryRows();
    EXPECT_EQ(rows.row(LibraryRows::inbox)->shownCount(), "");
    EXPECT_EQ(rows.row(LibraryRows::shelf)->shownCount(), "");
    // Before this both counts are zero and show as an empty string rather than "0". The shelf's
    // count is the third argument of set, and it shows even though the shelf is hidden.
    board().inboxCount.set(3);
    shelf->set(false, false, 2);
    EXPECT_EQ(rows.row(LibraryRows::inbox)->shownCount(), "3");
    EXPECT_EQ(rows.row(LibraryRows::shelf)->shownCount(), "2");
    EXPECT_EQ(rows.row(LibraryRows::allFiles)->shownCount(), "");
    EXPECT_EQ(rows.row(LibraryRows::recent)->shownCount(), "");

    struct Expected {
        LibraryRows::Row row;
        const char* title;
        const char* symbol;
        const char* tooltip;
    };
    const Expected expected[] = {
        {LibraryRows::allFiles, "All Files", "rectangle.on.rectangle", ""},
        {LibraryRows::inbox, "Inbox", "tray",
         "New files wait here. Right-click to have them sorted into groups automatically."},
        {LibraryRows::recent, "Recent", "clock", "Files changed in the past week"},
        {LibraryRows::shelf, "Shelf", "sidebar.right", "Files you're using now, at the edge of the screen (Ctrl+Alt+S)"},
    };
    for (const Expected& e : expected) {
        SidebarRow* row = rows.row(e.row);
        EXPECT_EQ(row->config().title, e.title);
        EXPECT_EQ(row->config().symbol, e.symbol);
        EXPECT_EQ(row->toolTip(), e.tooltip) << e.title;
        // One expectation covers all four marks, so setting any of them on a library row fails it.
        EXPECT_FALSE(row->config().emphasized || row->config().muted || row->config().dot || row->config().tint);
    }
}

TEST_F(LibraryRowsTest, ShelfRowTogglesAndAPeekingShelfComesOutFully) {
    openWindowOnFiles();
    SidebarRow* row = libraryRows().row(LibraryRows::shelf);
    // A peeking shelf is visible, but its row is not selected. The first click has to leave it
    // visible and no longer peeking, which is what a selected row needs; the second click then
    // hides it.
    shelf->set(true, true, 0);
    EXPECT_FALSE(row->config().selected);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(shelf->calls, (std::vector<std::string>{"toggle"}));
    EXPECT_TRUE(row->config().selected);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_FALSE(shelf->visible);
    EXPECT_FALSE(row->config().selected);
}

TEST_F(LibraryRowsTest, InboxClickFocusesTheInboxOnlyWhenThereIsOne) {
    openWindowOnFiles();
    auto canvas = std::make_shared<FakeCanvas>();
    board().setCanvas(canvas);
    // The selection is emptied first, so that an empty selection after the click shows that a
    // board without an inbox ignored it.
    board().setSelection({});
    QTest::mouseClick(libraryRows().row(LibraryRows::inbox), Qt::LeftButton);
    EXPECT_TRUE(board().selection().empty());
    EXPECT_TRUE(canvas->calls.empty());

    CanvasItem inbox = CanvasItem::region("Inbox", Rect{0, -800, 600, 400}, std::nullopt);
    // The region gets its role separately from its title, before the transaction puts it on the
    // board. The click must then select exactly this item.
    inbox.role = RegionRole::inbox;
    board().perform("Add Inbox", [&](Transaction& change) { change.set(inbox); });
    QTest::mouseClick(libraryRows().row(LibraryRows::inbox), Qt::LeftButton);
    EXPECT_EQ(board().selection(), IDSet{inbox.id});
}

// Opens the row's context menu, picks the other way of handling new files, and opens the menu
// again to see the check mark moved.
TEST_F(LibraryRowsTest, InboxMenuPicksHowNewFilesAreHandled) {
    openWindowOnFiles();
    QMenu* menu = contextMenu(libraryRows().row(LibraryRows::inbox));
    ASSERT_TRUE(menu);
    // The first entry is a separator that carries text, so it appears in the list of texts
    // although it cannot be chosen.
    EXPECT_EQ(actionTexts(menu), QStringList({"New Files", "Collect in Inbox", "Sort Automatically"}));
    EXPECT_TRUE(menu->actions()[0]->isSeparator());
    QAction* collect = action(menu, "Collect in Inbox");
    QAction* sort = action(menu, "Sort Automatically");
    ASSERT_TRUE(collect && sort);
    EXPECT_TRUE(collect->isCheckable() && sort->isCheckable());
    EXPECT_TRUE(collect->isChecked());
    EXPECT_FALSE(sort->isChecked());
    ASSERT_TRUE(collect->actionGroup());
    // Sharing one exclusive group is what makes checking either action uncheck the other.
    EXPECT_EQ(collect->actionGroup(), sort->actionGroup());
    EXPECT_TRUE(collect->actionGroup()->isExclusive());

    // Counts changes of the board's record, so that triggering the action already checked can be
    // shown to write nothing.
    int recordChanges = 0;
    Observation record = board().record.observe([&](const auto&) { ++recordChanges; });
    // The value already set changes nothing.
    collect->trigger();
    EXPECT_EQ(recordChanges, 0);
    sort->trigger();
    EXPECT_EQ(board().record.get().newFiles, NewFileHandling::autoSort);
    // Reads the setting back from the store too, since the board's record alone would not show
    // that the choice was saved.
    for (const BoardRecord& stored : openStore()->boards())
        if (stored.id == board().record.get().id) {
            EXPECT_EQ(stored.newFiles, NewFileHandling::autoSort);
        }
    menu->close();

    // The menu is requested a second time, so its check marks have to come from the new setting.
    QMenu* again = contextMenu(libraryRows().row(LibraryRows::inbox));
    ASSERT_TRUE(again);
    EXPECT_TRUE(action(again, "Sort Automatically")->isChecked());
    EXPECT_FALSE(action(again, "Collect in Inbox")->isChecked());
    again->close();
}

}  // namespace tesselwick::testing

namespace tesselwick::testing {

TEST_F(LibraryRowsTest, RowsAndSectionsKeepTheirHeightsSpacingAndFonts) {
    openWindowOnFiles();
    // Heights and positions mean nothing until the layouts have run, so this comes before the
    // first measurement.
    settleLayouts();
    LibraryRows& rows = libraryRows();
    for (LibraryRows::Row row : {LibraryRows::allFiles, LibraryRows::inbox, LibraryRows::recent, LibraryRows::shelf}) {
        EXPECT_EQ(rows.row(row)->height(), 25);
        EXPECT_EQ(rows.row(row)->titleRect().left(), 8 + 16 + 7);
    }
    // A row's top lies one row height and one gap below the row before it, 25 + 1 = 26. Inbox is
    // therefore directly under All Files.
    EXPECT_EQ(rows.row(LibraryRows::inbox)->y() - rows.row(LibraryRows::allFiles)->y(), 25 + 1);
    EXPECT_EQ(rows.row(LibraryRows::allFiles)->titleFont().weight(), QFont::Medium);
    EXPECT_EQ(rows.row(LibraryRows::inbox)->titleFont().weight(), QFont::Normal);
    EXPECT_EQ(rows.row(LibraryRows::allFiles)->backgroundOpacity(), 0.08);

    BoardSections& view = sections();
    // The sections sit 15 apart, as the sidebar's parts do; their rows 1 apart.
    EXPECT_EQ(view.groups()->y() - (view.folders()->y() + view.folders()->height()), 15);
    EXPECT_EQ(view.types()->y() - (view.groups()->y() + view.groups()->height()), 15);
    EXPECT_EQ(view.folders()->rows()->spacing(), 1);
    const std::vector<SidebarRow*>& types = view.typeRows();
    // Guards the indexing below, which needs two type rows.
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[1]->y() - types[0]->y(), 25 + 1);
}

}  // namespace tesselwick::testing
