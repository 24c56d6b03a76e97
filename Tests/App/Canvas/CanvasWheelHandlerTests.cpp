/*
 * Checks the entries a canvas wheel offers, what performing them does, and when a wheel opens at
 * all. The first tests go through a canvas view: they build entries for some cards or a group,
 * pick one by title, perform it and look at the controller, the recorded workspace and shelf
 * calls, or the menu that pops up. The last two drive CanvasWheelHandler through a host that
 * counts what it is asked. Some actions finish on a later turn of the event loop, so those tests
 * perform the entry first and run the loop before they check the outcome.
 */
#include <QLineEdit>
#include <QMenu>

#include "App/Model/ControllerFixture.h"
#include "Canvas/CanvasWheelHandler.h"
#include "Canvas/Wheel/WheelTexts.h"

#include "VarnelCore/Model/FileTool.h"
#include "VarnelCore/LocalProcess.h"
#include "WheelFixture.h"

namespace tesselwick::testing {

using WheelItems = WheelFixture;

namespace {

std::vector<std::string> titlesOf(const std::vector<WheelItem>& items) {
    std::vector<std::string> titles;
    for (const WheelItem& item : items) titles.push_back(item.title);
    return titles;
}

// Returns a reference into the given vector, the first match winning. When the vector is a
// temporary, the reference lives until the end of the full statement, which is why callers chain
// perform() onto it at once instead of keeping it.
const WheelItem& named(const std::vector<WheelItem>& items, const std::string& title) {
    for (const WheelItem& item : items)
        if (item.title == title) return item;
    // Throwing lets the result be used without a null check, and the test that asked fails with
    // the missing title in its message.
    throw std::runtime_error("no entry " + title);
}

}  // namespace

TEST_F(WheelItems, FileWheelFollowsTheCatalogueAndTheMediaEngine) {
    openWithShelf({card(1, kJPEG, Rect(0, 0, 200, 214))});
    const std::vector<CanvasItem> files{item(1)};
    TemporaryFolder empty;
    // A sandboxed lookup only tries the (empty) executable folder.
    const varnel::LocalProcess::Environment nowhere{empty.path(), {{"APP_SANDBOX_CONTAINER_ID", "test"}}};
    // The list is built while this probe is in place, and the probe is replaced before the test
    // ends; it refers to the local `nowhere`, so it must not be called later.
    viewSettings().setMediaEngineAvailable([&] { return varnel::LocalProcess::ffmpeg(nowhere).has_value(); });
    const auto without = view->conversionItems(files, false);
    // This is the real lookup, so the comparison below needs an ffmpeg that can be found on the
    // machine running the test.
    viewSettings().setMediaEngineAvailable([] { return varnel::LocalProcess::ffmpeg().has_value(); });
    const auto with = view->conversionItems(files, false);
    EXPECT_GT(with.size(), without.size());
    // An available engine may add formats but must not take away one that was offered without it;
    // named() throws for a title that has gone.
    for (const WheelItem& item : without) EXPECT_NO_THROW(named(with, item.title));
    for (const WheelItem& item : with) {
        EXPECT_FALSE(item.symbol) << item.title;  // formats are text-only
        EXPECT_FALSE(item.detail);
    }
    // The last argument switches from formats to tools. The two kinds are told apart by their
    // symbol: formats have none, each tool has a non-empty one.
    const auto tools = view->conversionItems(files, true);
    ASSERT_FALSE(tools.empty());
    for (const WheelItem& item : tools) {
        ASSERT_TRUE(item.symbol) << item.title;
        EXPECT_NE(*item.symbol, "") << item.title;
    }
    // A chosen format runs one job over the card, results beside it.
    with.front().perform();
    // An assertion rather than an expectation, because the next lines dereference the job.
    ASSERT_TRUE(controller->toolJob.get());
    EXPECT_EQ(controller->toolJob.get()->title, with.front().title);
    // The checks need the job to have started, not to finish, so it is stopped here.
    controller->toolJob.get()->control->cancel();
}

TEST_F(WheelItems, GroupEntriesDependOnTheGroupAndItsFiles) {
    // This flag on the group itself turns the entry "Don't sort with AI" into "Allow AI Sorting",
    // as the row for group 13 expects.
    CanvasItem excluded = region(13, Rect(0, 1200, 500, 300));
    excluded.excludesAISorting = true;
    CanvasItem collapsedGroup = collapsed(14, Rect(0, 1600, 320, 360));
    const std::vector<CanvasItem> items{
        region(10, Rect(0, 0, 500, 300)),
        card(1, kJPEG, Rect(20, 50, 200, 214), id(10)),
        card(2, kPNG, Rect(260, 50, 200, 214), id(10)),
        region(11, Rect(0, 400, 500, 300)),
        card(3, kText, Rect(20, 450, 200, 214), id(11)),
        region(12, Rect(0, 800, 500, 300)),
        inbox(15, Rect(600, 0, 500, 300)),
        card(5, kJPEG, Rect(620, 50, 200, 214), id(15)),
        card(6, kPNG, Rect(860, 50, 200, 214), id(15)),
        region(16, Rect(600, 400, 500, 300), RegionRole::row),
        card(7, kJPEG, Rect(620, 450, 200, 214), id(16)),
        card(8, kPNG, Rect(860, 450, 200, 214), id(16)),
        excluded,
        collapsedGroup,
    };
    openWithShelf(items);
    struct Row {
        const char* name;
        int group;
        std::vector<int> files;
        std::vector<std::string> entries;
    };
    // The rows pin down exact titles and their order. Quick Preview, Search, Show in File Manager
    // and Pin to Shelf need at least one file. Name with AI shows for two files but not for one,
    // and not for the Inbox even with two. The Inbox offers Sort with AI in place of the opt-out,
    // and a collapsed group has no Sort and offers Expand.
    const std::vector<Row> rows{
        {"two files", 10, {1, 2},
         {"Quick Preview", "Search", "Color", "Name with AI", "Sort", "Show in File Manager", "Pin to Shelf",
          "Don't sort with AI", "Collapse"}},
        {"one file", 11, {3},
         {"Quick Preview", "Search", "Color", "Sort", "Show in File Manager", "Pin to Shelf", "Don't sort with AI",
          "Collapse"}},
        {"empty, a grid", 12, {}, {"Color", "Sort", "Don't sort with AI", "Collapse"}},
        {"the Inbox", 15, {5, 6},
         {"Quick Preview", "Search", "Color", "Sort", "Show in File Manager", "Pin to Shelf", "Sort with AI",
          "Collapse"}},
        {"a labelled row", 16, {7, 8},
         {"Quick Preview", "Search", "Color", "Name with AI", "Sort", "Show in File Manager", "Pin to Shelf",
          "Don't sort with AI", "Collapse"}},
        {"kept from AI sorting", 13, {}, {"Color", "Sort", "Allow AI Sorting", "Collapse"}},
        {"collapsed: no grid", 14, {}, {"Color", "Don't sort with AI", "Expand"}},
    };
    for (const Row& row : rows) {
        // Names the row in a failure message, since all rows share the same checks.
        SCOPED_TRACE(row.name);
        std::vector<CanvasItem> files;
        for (int n : row.files) files.push_back(item(n));
        // The files are handed in next to the group, so a row's `files` must agree with the cards
        // that were given that group's id above.
        const auto entries = view->groupItems(item(row.group), files);
        EXPECT_EQ(titlesOf(entries), row.entries);
        for (const WheelItem& entry : entries) EXPECT_TRUE(entry.symbol) << entry.title;
        const std::string count = WheelTexts::count(files.size());
        // Without files these two entries are missing, and named() would throw.
        if (!files.empty()) {
            EXPECT_EQ(named(entries, "Quick Preview").detail, count);
            EXPECT_EQ(named(entries, "Search").detail, count);
        }
    }
}

TEST_F(WheelItems, GroupEntriesReachTheControllerAndTheDesktop) {
    openWithShelf({region(10, Rect(0, 0, 500, 300)), card(2, kPNG, Rect(260, 50, 200, 214), id(10)),
                   card(1, kJPEG, Rect(20, 50, 200, 214), id(10)), card(9, kJPEG, Rect(0, 400, 200, 214))});
    // A plain line edit under the view, for the Search entry to move the focus to.
    auto* field = new QLineEdit(view.get());
    field->setObjectName("boardSearchField");
    field->show();
    int quickLooks = 0;
    viewSettings().setWheelQuickLook([&] { ++quickLooks; });
    // The board lists card 2 before card 1, but card 1 lies further left (x 20 against 260) in the
    // same row. The paths expected below therefore come as JPEG, then PNG.
    const std::vector<CanvasItem> files{item(1), item(2)};  // reading order
    // Rebuilt on each call because titles follow the group's current state: once "Don't sort with
    // AI" has run, the same place reads "Allow AI Sorting", and "Collapse" becomes "Expand".
    auto entries = [&] { return view->groupItems(item(10), files); };

    named(entries(), "Quick Preview").perform();
    EXPECT_EQ(controller->selection(), (IDSet{id(1), id(2)}));
    EXPECT_EQ(quickLooks, 1);

    // Starts with the focus on the canvas, so that the check before runPending() shows the move
    // being put off and the one after shows it happening.
    view->setFocus();
    named(entries(), "Search").perform();
    EXPECT_EQ(controller->searchScope.get(), id(10));
    EXPECT_NE(view->focusWidget(), field);  // on the next turn
    loop->runPending();
    EXPECT_EQ(view->focusWidget(), field);

    named(entries(), "Show in File Manager").perform();
    // Both paths go out in a single reveal call, not one call per file.
    EXPECT_EQ(workspace->calls, std::vector<std::string>{"reveal " + pathOf(kJPEG) + " " + pathOf(kPNG)});

    named(entries(), "Pin to Shelf").perform();
    EXPECT_EQ(shelf->pinned, (std::vector<std::vector<std::string>>{{pathOf(kJPEG), pathOf(kPNG)}}));

    named(entries(), "Name with AI").perform();
    EXPECT_TRUE(controller->notice.get());  // no namer is set up: the controller says so

    named(entries(), "Don't sort with AI").perform();
    EXPECT_EQ(item(10).excludesAISorting, true);
    named(entries(), "Allow AI Sorting").perform();
    // The flag is optional, so both an absent value and false count as allowed.
    EXPECT_FALSE(item(10).excludesAISorting.value_or(false));

    named(entries(), "Collapse").perform();
    EXPECT_TRUE(item(10).isCollapsed);
    named(entries(), "Expand").perform();
    EXPECT_FALSE(item(10).isCollapsed);
}

TEST_F(WheelItems, InboxEntrySortsTheInbox) {
    openWithShelf({inbox(15, Rect(0, 0, 500, 300)), card(5, kJPEG, Rect(20, 50, 200, 214), id(15))});
    int sorts = 0;
    auto observed = controller->organizeState.observe([&](const auto&) { ++sorts; });
    named(view->groupItems(item(15), {item(5)}), "Sort with AI").perform();
    // Either outcome proves that the entry reached the controller: sorting changed its state, or
    // it left a notice.
    EXPECT_TRUE(sorts > 0 || controller->notice.get());
}

TEST_F(WheelItems, ColourAndSortMenusPopUpAtThePointer) {
    openWithShelf({region(10, Rect(0, 0, 500, 300)), card(1, kJPEG, Rect(20, 50, 200, 214), id(10)),
                   card(2, kPNG, Rect(260, 50, 200, 214), id(10))});
    named(view->groupItems(item(10), {item(1), item(2)}), "Color").perform();
    EXPECT_EQ(shownMenu(), nullptr);  // after the wheel has closed
    loop->runPending();
    QMenu* colours = shownMenu();
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(menuTitles(*colours), (std::vector<std::string>{"Yellow", "Orange", "Red", "Pink", "Purple", "Blue",
                                                              "Teal", "Green", "Gray"}));
    for (QAction* action : colours->actions()) {
        // Two samples tell the shape: the corner must be clear and (6, 6), the middle of the 12 by
        // 12 swatch, opaque.
        const QImage swatch = action->icon().pixmap(QSize(12, 12)).toImage();
        EXPECT_EQ(swatch.pixelColor(0, 0).alpha(), 0) << action->text().toStdString();  // a circle, not a square
        EXPECT_EQ(swatch.pixelColor(6, 6).alpha(), 255) << action->text().toStdString();
    }
    // Counting from 0 in the titles above, Yellow is 0, Blue is 5 and Teal is 6.
    colours->actions()[6]->trigger();
    EXPECT_EQ(item(10).color, CanvasColor::teal);
    // Closed before the sort menu is asked for, so that shownMenu() cannot pick up the wrong one.
    colours->close();

    named(view->groupItems(item(10), {item(1), item(2)}), "Sort").perform();
    loop->runPending();
    QMenu* sorts = shownMenu();
    ASSERT_NE(sorts, nullptr);
    EXPECT_EQ(menuTitles(*sorts),
              (std::vector<std::string>{"By Name", "By Date Modified", "By Kind", "By Size", "---", "AI Sort Rules…"}));
    sorts->actions()[0]->trigger();
    EXPECT_EQ(controller->document().undoName(), "Sort by Name");
    // The separator is an action too and takes index 4, which puts the rules entry at 5.
    sorts->actions()[5]->trigger();
    EXPECT_TRUE(controller->showAISortRules.get());
    sorts->close();

    // A hidden canvas shows no menu.
    view->hide();
    // Called directly, without an entry, and the loop is run as well, so a menu that was merely
    // put off would still be noticed.
    view->showColorMenu(id(10));
    loop->runPending();
    EXPECT_EQ(shownMenu(), nullptr);
}

TEST_F(WheelItems, EntriesOfAClosedBoardDoNothing) {
    openWithShelf({region(10, Rect(0, 0, 500, 300)), card(1, kJPEG, Rect(20, 50, 200, 214), id(10)),
                   card(2, kPNG, Rect(260, 50, 200, 214), id(10))});
    // Fixed to true so that the conversions do not depend on what is installed.
    viewSettings().setMediaEngineAvailable([] { return true; });
    auto entries = view->groupItems(item(10), {item(1), item(2)});
    auto conversions = view->conversionItems({item(1)}, false);
    ASSERT_FALSE(conversions.empty());
    // The two entry lists outlive the board on purpose. The controller is closed, then the view
    // and the test's hold on the controller are dropped, so an action must cope with both being
    // gone when it is performed below.
    controller->close();
    view.reset();
    controller.reset();
    for (const WheelItem& entry : entries) entry.perform();
    for (const WheelItem& entry : conversions) entry.perform();
    EXPECT_TRUE(workspace->calls.empty());
    EXPECT_TRUE(shelf->pinned.empty());
}

// The handler over a real controller with no canvas view: the host records what it is asked.
class CanvasWheelHandlerHostTest : public ::testing::Test, public ControllerFixture {
public:
    // Answers with fixed or plain values and counts the three requests the tests care about. The
    // counters are never reset here; a test that loops has to do so itself.
    struct RecordingHost : CanvasWheelHost {
        // Resetting this makes board() return null, which is how a test plays a board that has
        // gone. titleSpace() dereferences it and so needs it set.
        std::shared_ptr<BoardController> controller;
        QWidget canvas;
        Camera view{{0, 0}, 1};
        Layer::Ref root = Layer::make();
        int previews = 0;
        int searches = 0;
        int gridDragsCancelled = 0;

        std::shared_ptr<BoardController> board() const override { return controller; }
        QWidget& canvasWidget() override { return canvas; }
        const Camera& camera() const override { return view; }
        QMargins safeAreaInsets() const override { return {}; }
        Layer::Ref rootLayer() const override { return root; }
        TitleSpace titleSpace(const CanvasItem& group) const override {
            return TitleSpaces::titleSpace(&controller->document(), group, view.zoom);
        }
        QImage shownImage(const UUID&) const override { return {}; }
        // The tests look at the wheel right after present() and dismiss(), without running the
        // loop in between.
        bool reduceMotion() const override { return true; }
        bool mediaEngineAvailable() const override { return false; }
        void quickLook() override { ++previews; }
        void focusToolbarSearch() override { ++searches; }
        void cancelGridDrag() override { ++gridDragsCancelled; }
    };

    RecordingHost host;
    // Declared after `host` because it is built from it: members are constructed in this order and
    // destroyed in reverse, so the host outlives the handler.
    CanvasWheelHandler wheels{host, CanvasServices{loop, workers, nullptr, nullptr, nullptr}};

    void SetUp() override {
        // Group 1 holds file 2, group 3 is empty, and note 4 lies outside both. The board is
        // seeded before it is opened.
        seed({region(1, Rect(0, 0, 600, 400)), file(2, Rect(20, 50, 200, 214), id(1)),
              region(3, Rect(0, 500, 600, 400)), note(4, Rect(800, 0, 200, 180))});
        host.controller = openBoard(false);
        host.canvas.resize(1280, 800);
    }
};

TEST_F(CanvasWheelHandlerHostTest, OneGroupOrFileCardsOpenTheWheelOnTheCanvasElseNothingShows) {
    struct Case {
        const char* name;
        IDSet ids;
        bool opens;
    };
    // A second group or a lone note is refused, while a note next to a single group does not stand
    // in the way.
    for (const Case& c : {Case{"two groups", {id(1), id(3)}, false}, Case{"a note", {id(4)}, false},
                          Case{"a group", {id(1)}, true}, Case{"a group and a note", {id(3), id(4)}, true}}) {
        SCOPED_TRACE(c.name);
        // The host is shared by all cases, so the count starts again for each one.
        host.gridDragsCancelled = 0;
        EXPECT_EQ(wheels.present(c.ids, {700, 300}, false, {100, 100}), c.opens);
        // A refused call must leave a running grid drag alone.
        EXPECT_EQ(host.gridDragsCancelled, c.opens ? 1 : 0);
        EXPECT_EQ(wheels.fileWheel() != nullptr, c.opens);
        EXPECT_EQ(host.root->sublayers().size(), c.opens ? 1u : 0u);
        if (!c.opens) continue;
        EXPECT_EQ(wheels.fileWheel()->parentWidget(), &host.canvas);
        EXPECT_EQ(wheels.ghost()->superlayer(), host.root.get());
        // Dismissing also brings the root layer back to empty, which the sublayer count of the
        // next case relies on.
        wheels.dismiss();
        EXPECT_FALSE(wheels.fileWheel());
        EXPECT_FALSE(wheels.ghost());
        EXPECT_TRUE(host.root->sublayers().empty());
    }
}

TEST_F(CanvasWheelHandlerHostTest, GroupEntriesAskTheHostAndTheColourMenuOfAHiddenCanvasGoes) {
    const BoardDocument& document = host.controller->document();
    const auto items = wheels.groupItems(*document.find(id(1)), {*document.find(id(2))});
    named(items, std::string(WheelTexts::quickLook)).perform();
    // The preview selects the group's file, not the group.
    EXPECT_EQ(host.controller->selection(), IDSet{id(2)});
    EXPECT_EQ(host.previews, 1);
    named(items, std::string(WheelTexts::search)).perform();
    EXPECT_EQ(host.searches, 1);
    named(items, std::string(WheelTexts::color)).perform();
    // The menu already exists as a child of the canvas before the loop has run. This canvas is
    // never shown, so the pending turn must remove the menu instead of popping it up.
    EXPECT_EQ(host.canvas.findChildren<QMenu*>().size(), 1);
    loop->runPending();
    EXPECT_TRUE(host.canvas.findChildren<QMenu*>().isEmpty());
    // Entries of a board that went do nothing.
    host.controller.reset();
    // The group is built afresh here because `document` belongs to the controller the host has
    // just let go.
    EXPECT_TRUE(wheels.groupItems(region(1, Rect(0, 0, 600, 400)), {}).empty());
}

}  // namespace tesselwick::testing
