/*
 * Opens the canvas context menu at chosen world points and checks which entries appear, how the
 * click changes the selection, and what the chosen entries do. openMenuBoard sets up each board
 * with a recording Shelf and a switch for the media engine. menuAt then builds the menu, which may
 * first move the selection to the clicked item, so the selection must be set before the menu is
 * made. Titles are compared as plain lists through entries() or lines(), and choose() runs an
 * entry by its title.
 */
#include "CommandsFixture.h"
#include "Model/ShelfPort.h"
#include "System/PreviewPanel.h"

namespace tesselwick::testing {

namespace {

using Lines = std::vector<std::string>;

}  // namespace

// Adds a Shelf that records pins, a media engine that can be switched on and off, and builders for
// the cards and rows these menus depend on.
class CanvasMenu : public CommandsFixture {
public:
    // Kept apart from shelf so that a test can drop the board's Shelf and still read what was
    // pinned. It must be declared before shelf, which is initialised from it.
    std::shared_ptr<FakeShelf> recordingShelf = std::make_shared<FakeShelf>();
    bool engine = false;

    std::shared_ptr<ShelfPort> shelf = recordingShelf;
    void TearDown() override {
        if (PreviewPanel* panel = PreviewPanel::existing()) panel->orderOut();
    }
    // As openActive, with the Shelf among the controller's services.
    void openMenuBoard(const std::vector<CanvasItem>& items) {
        openSharingShelf(items, shelf);
        QApplication::setActiveWindow(view.get());
        // The lambda reads engine at the time it is called, so a test can flip the flag between
        // two menus without opening the board again.
        viewSettings().setMediaEngineAvailable([this] { return engine; });
    }
    // Takes world coordinates, in which the frames are given, while view->menu() expects a point
    // in the view.
    std::unique_ptr<QMenu> menuAt(Point world) { return view->menu(at(world)); }
    // Top-level titles without the file-tool submenus, which depend on the catalogue.
    static Lines entries(const QMenu& menu) {
        Lines result;
        for (const std::string& title : titles(menu))
            if (title != "Convert To" && title != "Tools") result.push_back(title);
        return result;
    }
    // Gives the card a source, which marks it as coming from a folder. All such cards share one
    // source id, and the removal entries depend on whether one is set.
    static CanvasItem sourced(CanvasItem card) {
        card.sourceID = numberedID(900);
        return card;
    }
    static CanvasItem named(CanvasItem card, const std::string& path) {
        card.path = path;
        return card;
    }
    static CanvasItem row(int n, Rect frame, int parent) {
        CanvasItem item = region(n, frame, RegionRole::row);
        item.parentID = numberedID(parent);
        return item;
    }
};

TEST_F(CanvasMenu, FileCardEntriesFollowTheClickAndTheSelection) {
    openMenuBoard({file(1, Rect(0, 0, 200, 214)), file(2, Rect(300, 0, 200, 214)), file(3, Rect(600, 0, 200, 214)),
                   file(4, Rect(900, 0, 200, 214))});
    // An unselected card while three others are selected: it alone.
    select({2, 3, 4});
    // Card 1 lies outside the selection, so opening the menu replaces the selection with it, and
    // the entries speak of one file.
    auto menu = menuAt({100, 100});
    EXPECT_EQ(controller->selection(), ids({1}));
    EXPECT_EQ(entries(*menu), (Lines{"Open", "Quick Preview", "Reveal in File Manager", "Find Similar", "Pin to Shelf",
                                     "Copy", "-", "Group into Region", "Bring to Front", "-", "Remove from Board",
                                     "Move to Trash…"}));
    // One of three selected cards: the selection stays.
    select({1, 2, 3});
    menu = menuAt({350, 100});
    EXPECT_EQ(controller->selection(), ids({1, 2, 3}));
    // Compared with the single card, the count joins "Open", "Find Similar" disappears, and
    // "Align" and "Lay Out Selection By" appear.
    EXPECT_EQ(entries(*menu), (Lines{"Open 3 Items", "Quick Preview", "Reveal in File Manager", "Pin to Shelf", "Copy", "-",
                                     "Group into Region", "Bring to Front", "Align", "Lay Out Selection By", "-",
                                     "Remove from Board", "Move to Trash…"}));
    ASSERT_TRUE(submenuNamed(*menu, "Align"));
    EXPECT_EQ(lines(*submenuNamed(*menu, "Align")),
              (Lines{"Left Edges", "Horizontal Centers", "Right Edges", "Top Edges", "Vertical Centers", "Bottom Edges", "-",
                     "Distribute Horizontally", "Distribute Vertically"}));
}

TEST_F(CanvasMenu, EntriesPerKindOfSelection) {
    CanvasItem folded = region(20, Rect(0, 1600, 400, 300));
    folded.isCollapsed = true;
    openMenuBoard({note(1, Rect(0, 0, 200, 180)), label(2, Rect(300, 0, 200, 40)), note(3, Rect(600, 0, 200, 180)),
                   connector(4, 1, 3), region(10, Rect(0, 400, 500, 400)), file(11, Rect(32, 472, 200, 214), id(10)),
                   folded, region(30, Rect(1200, 400, 800, 600)), row(31, Rect(1232, 472, 736, 260), 30),
                   sourced(file(32, Rect(1264, 512, 200, 214), id(31))), inbox(40, Rect(0, 2200, 500, 400)),
                   file(41, Rect(32, 2272, 200, 214), id(40))});
    struct Case {
        const char* name;
        std::vector<int> selection;
        Point click;
        Lines expected;
    };
    // The entries shared by notes, labels and single groups; with() puts what is special to a kind
    // in front. Connectors and multiple selections differ in this part too and are written out in
    // full.
    const Lines tail{"Group into Region", "Bring to Front", "Color", "-", "Delete"};
    auto with = [&](Lines head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The clicks avoid items lying on top. {450, 750} is inside group 10 but right of and below
    // card 11, which ends at x = 232 and y = 686. {1900, 700} hits row 31, while {1900, 900} is
    // below its end at y = 732 and hits group 30. {500, 90} is in the gap between notes 1 and 3,
    // at half their height, where their connector runs, and below the label.
    const Case cases[] = {
        {"one note", {}, {100, 100}, with({"Edit Text"})},
        {"one label", {}, {350, 20}, with({"Edit Text"})},
        {"a connector", {}, {500, 90}, {"Color", "-", "Delete"}},
        {"an open grid group", {}, {450, 750}, with({"Rename", "Rename with AI", "Arrange in Rows", "Collapse"})},
        {"a collapsed group", {}, {200, 1650}, with({"Rename", "Rename with AI", "Expand"})},
        {"a rows group", {}, {1900, 900}, with({"Rename", "Rename with AI", "Add Row", "Back to Grid", "Collapse"})},
        {"a row", {}, {1900, 700}, with({"Rename", "Rename with AI", "Remove Row (Keep Its Files)", "Add Row"})},
        {"the Inbox with a file", {}, {450, 2550}, with({"Rename", "Sort Inbox with AI", "Collapse"})},
        {"two groups, one collapsed", {10, 20}, {450, 750},
         {"Collapse", "Group into Region", "Bring to Front", "Color", "Align", "-", "Delete"}},
        {"a note and a group", {1, 10}, {100, 100},
         {"Arrange in Rows", "Collapse", "Group into Region", "Bring to Front", "Color", "Align", "-", "Delete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDSet selection;
        for (int n : c.selection) selection.insert(id(n));
        // An empty set clears what the previous row selected, and the click then picks the item.
        // In the last two rows the clicked item is already selected, so the whole selection stays.
        controller->setSelection(selection);
        auto menu = menuAt(c.click);
        EXPECT_EQ(entries(*menu), c.expected);
    }
}

TEST_F(CanvasMenu, RemovingEntriesDependOnWhereTheCardsCameFrom) {
    openMenuBoard({sourced(file(1, Rect(0, 0, 200, 214))), sourced(file(2, Rect(300, 0, 200, 214))),
                   file(3, Rect(600, 0, 200, 214)), note(4, Rect(900, 0, 200, 180))});
    struct Case {
        const char* name;
        std::vector<int> selection;
        Lines removing;
    };
    const Case cases[] = {
        {"folder cards only", {1, 2}, {"Move to Trash…"}},
        {"with a loose card", {1, 3}, {"Remove from Board", "Move to Trash…"}},
        {"with a note", {1, 4}, {"Delete", "Move to Trash…"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDSet selection;
        for (int n : c.selection) selection.insert(id(n));
        controller->setSelection(selection);
        // The temporary menu lives until the end of this statement, and entries() has copied the
        // titles out by then.
        auto all = entries(*menuAt({100, 100}));
        // Searches backwards for the last separator. base() of a reverse iterator points one past
        // the element found, so the range starts with the first entry after that separator.
        auto separator = std::find(all.rbegin(), all.rend(), "-");
        EXPECT_EQ(Lines(separator.base(), all.end()), c.removing);
    }
}

TEST_F(CanvasMenu, EmptyCanvasOffersNewItemsPasteAndZoom) {
    openMenuBoard({note(1, Rect(0, 0, 200, 180))});
    // The note is selected so that the click on empty canvas has something to clear.
    select({1});
    QApplication::clipboard()->clear();
    auto menu = menuAt({500, 500});
    EXPECT_TRUE(controller->selection().empty());
    // lines() marks disabled entries with " (off)", so a plain "Paste" means that the entry is
    // enabled even though the clipboard was just cleared.
    EXPECT_EQ(lines(*menu), (Lines{"Add Sticky Note Here", "Add Text Here", "Paste", "-", "Zoom to Fit"}));
    ASSERT_TRUE(choose(*menu, "Add Sticky Note Here"));
    // The new note goes straight into editing, and editingID is how the test finds it.
    ASSERT_TRUE(view->editingID());
    EXPECT_EQ(undoName(), "Add Sticky Note");
    const CanvasItem* made = controller->document().find(*view->editingID());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind, ItemKind::note);
    EXPECT_TRUE(made->frame.contains({500, 500}));
    view->endTextEditing();

    // Paste lands where the menu was opened.
    QApplication::clipboard()->setText("pasted");
    menu = menuAt({1000, 700});
    ASSERT_TRUE(choose(*menu, "Paste"));
    ASSERT_EQ(controller->selection().size(), 1u);
    EXPECT_EQ(controller->document().find(*controller->selection().begin())->frame.origin, (Point{1000, 700}));
}

TEST_F(CanvasMenu, EntriesReachTheControllerTheCanvasAndTheShelf) {
    openMenuBoard({file(1, Rect(0, 0, 200, 214)), file(2, Rect(300, 0, 200, 214)), note(3, Rect(600, 0, 200, 180))});
    // The clicked point belongs to an item in the given selection, so the menu keeps that
    // selection. An ASSERT in a lambda leaves the lambda alone, and the test goes on after a
    // failure.
    auto run = [&](std::initializer_list<int> selection, Point at, const std::string& title) {
        select(selection);
        auto menu = menuAt(at);
        ASSERT_TRUE(choose(*menu, title)) << title;
    };
    run({1, 2}, {100, 100}, "Open 2 Items");
    EXPECT_EQ(workspace->calls, (Lines{"open /files/1.txt", "open /files/2.txt"}));
    workspace->calls.clear();
    run({2, 1}, {100, 100}, "Reveal in File Manager");
    // The selection was given as {2, 1}, yet the files come in the order 1, 2. Revealing makes one
    // call with both paths, where opening made one for each file.
    EXPECT_EQ(workspace->calls, (Lines{"reveal /files/1.txt /files/2.txt"}));
    run({1, 2}, {350, 100}, "Pin to Shelf");
    EXPECT_EQ(recordingShelf->pinned, (std::vector<Lines>{{"/files/1.txt", "/files/2.txt"}}));
    markClipboard();
    run({1}, {100, 100}, "Copy");
    EXPECT_EQ(clipboard()->urls(), QList<QUrl>{QUrl::fromLocalFile("/files/1.txt")});
    run({1}, {100, 100}, "Quick Preview");
    EXPECT_TRUE(PreviewPanel::existing()->isVisible());
    run({3}, {650, 100}, "Bring to Front");
    EXPECT_EQ(undoName(), "Bring to Front");
    run({3}, {650, 100}, "Edit Text");
    EXPECT_EQ(view->editingID(), id(3));
    view->endTextEditing();

    // Without a Shelf the entry is there and does nothing.
    controller.reset();
    // Drops the fixture's second pointer. The recording Shelf itself lives on through
    // recordingShelf, so the count below can show that no pin was added to the first one.
    shelf.reset();
    openMenuBoard({file(1, Rect(0, 0, 200, 214))});
    run({1}, {100, 100}, "Pin to Shelf");
    EXPECT_EQ(recordingShelf->pinned.size(), 1u);
}

TEST_F(CanvasMenu, RedRecoloursOnlyTheNoteAsOneUndoStep) {
    openMenuBoard({file(1, Rect(0, 0, 200, 214)), file(2, Rect(300, 0, 200, 214)), note(3, Rect(600, 0, 200, 180)),
                   connector(4, 1, 3)});
    select({1, 2, 3, 4});
    // The click is on note 3, which is part of the selection, so all four items stay selected.
    auto menu = menuAt({650, 100});
    QMenu* colors = submenuNamed(*menu, "Color");
    ASSERT_TRUE(colors);
    EXPECT_EQ(lines(*colors),
              (Lines{"Yellow", "Orange", "Red", "Pink", "Purple", "Blue", "Teal", "Green", "Gray"}));
    // The swatch is the colour's disc.
    QImage swatch = colors->actions().at(2)->icon().pixmap(QSize(12, 12), 2).toImage();
    RGBColor red = canvasColorRGB(CanvasColor::red);
    // The middle pixel lies inside the disc and the corner pixel outside it, so the corner must be
    // transparent. The tolerance of 0.01 covers rounding to 8-bit channels, whose step is about
    // 0.004.
    QColor centre = swatch.pixelColor(swatch.width() / 2, swatch.height() / 2);
    EXPECT_NEAR(centre.redF(), red.red, 0.01);
    EXPECT_NEAR(centre.greenF(), red.green, 0.01);
    EXPECT_NEAR(centre.blueF(), red.blue, 0.01);
    EXPECT_EQ(swatch.pixelColor(0, 0).alpha(), 0);

    ASSERT_TRUE(choose(*colors, "Red"));
    EXPECT_EQ(item(3).color, CanvasColor::red);
    EXPECT_EQ(controller->document().find(id(4))->color, CanvasColor::red);
    // The file cards are in the selection too but receive no colour; the note and the connector
    // change.
    EXPECT_FALSE(item(1).color);
    EXPECT_EQ(undoName(), "Change Color");
    controller->undo();
    // After one undo nothing is left, so both recoloured items belonged to the same step.
    EXPECT_FALSE(controller->document().canUndo());
}

TEST_F(CanvasMenu, FileToolsDropMediaActionsWithoutFfmpegAndWaitForARunningJob) {
    openMenuBoard({named(file(1, Rect(0, 0, 200, 214)), "/files/clip.mp4"),
                   named(file(2, Rect(300, 0, 200, 214)), "/files/photo.png")});
    // Collects the two tool submenus, with their own lines indented by two spaces. The indent
    // keeps an entry such as "  WEBP" apart from the submenu titles when they are counted.
    auto toolTitles = [&](Point at) {
        Lines found;
        auto menu = menuAt(at);
        for (QAction* action : menu->actions())
            if (action->text() == "Convert To" || action->text() == "Tools") {
                found.push_back(action->text().toStdString());
                for (const std::string& line : lines(*action->menu())) found.push_back("  " + line);
            }
        return found;
    };
    engine = false;
    select({1});
    // Without the engine a video has no tools left, and then the submenus are missing altogether
    // and not shown empty.
    EXPECT_TRUE(toolTitles({100, 100}).empty());
    select({2});
    Lines image = toolTitles({350, 100});
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.front(), "Convert To");
    // An image keeps its submenu without the engine but loses the WEBP target, which returns below
    // once the engine is there.
    EXPECT_EQ(std::count(image.begin(), image.end(), "  WEBP"), 0);
    engine = true;
    Lines withEngine = toolTitles({350, 100});
    EXPECT_EQ(std::count(withEngine.begin(), withEngine.end(), "  WEBP"), 1);
    Lines video = toolTitles({100, 100});
    EXPECT_EQ(std::count(video.begin(), video.end(), "Convert To"), 1);

    // While a job runs every tool is shown but off.
    controller->toolJob.set(BoardController::ToolJob{"Converting", 0.2, nullptr});
    // Submenu titles and separators are skipped, since neither is a tool that can be switched off.
    for (const std::string& line : toolTitles({350, 100}))
        if (line.starts_with("  ") && line != "  -") {
            EXPECT_TRUE(line.ends_with(" (off)")) << line;
        }
}

TEST_F(CanvasMenu, TitlesShowAmpersandsAsThemselves) {
    // Qt reads a single ampersand in a menu title as the mark of a shortcut letter and shows a
    // doubled one as itself. Each one is doubled, so two in a row become four.
    EXPECT_EQ(ClosureMenuItem::escaped("Salt & Pepper && more").toStdString(), "Salt && Pepper &&&& more");
    int runs = 0;
    ClosureMenuItem item("A & B", [&] { ++runs; });
    EXPECT_EQ(item.text(), "A && B");
    item.trigger();
    EXPECT_EQ(runs, 1);
}

TEST_F(CanvasMenu, NoControllerNoMenu) {
    openMenuBoard({});
    controller.reset();
    // The answer is a null pointer and not an empty menu, so whoever calls menu() has to check it
    // before showing anything.
    EXPECT_EQ(view->menu({10, 10}), nullptr);
}

}  // namespace tesselwick::testing
