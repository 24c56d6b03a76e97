#include <QTextDocument>

#include "Platform/Defaults.h"
#include "SidebarSearchFixture.h"
#include "Views/SidebarSection.h"

namespace tesselwick::testing {

using BoardSectionsTest = SidebarSearchFixture;

namespace {

// Counts as "Images 3".
std::vector<std::string> countTexts(const BoardSections::Counts& counts) {
    std::vector<std::string> texts;
    for (const auto& [category, count] : counts) texts.push_back(std::string(displayName(category)) + " " + std::to_string(count));
    return texts;
}

std::vector<std::string> rowCounts(const std::vector<SidebarRow*>& rows) {
    std::vector<std::string> texts;
    for (SidebarRow* row : rows) texts.push_back(row->config().title + " " + row->shownCount().toStdString());
    return texts;
}

QString plainTooltip(QWidget* widget) {
    QTextDocument document;
    document.setHtml(widget->toolTip());
    return document.toPlainText();
}

QColor rgb(double red, double green, double blue) {
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
}

SearchFilter filterOf(std::set<FileCategory> categories, SearchFilter::ModifiedWithin span,
                      std::optional<std::string> tag) {
    SearchFilter filter;
    filter.categories = std::move(categories);
    filter.modifiedWithin = span;
    filter.tag = std::move(tag);
    return filter;
}

}  // namespace

TEST_F(BoardSectionsTest, SectionsOfAScannedBoardInOrderWithCountsThatFollowDeletedCards) {
    const std::filesystem::path folder = writeBoardFiles();
    const bool tagged = tag(folder / "red.png", "Work,Red") && tag(folder / "plan.txt", "Work,Garden");
    app().createBoard("Files", {folder.string()});
    settle();
    openWindow();
    BoardSections& view = sections();
    // Folders, Groups, Types, Tags, in that order in the column.
    auto* column = view.layout();
    ASSERT_EQ(column->count(), 4);
    EXPECT_EQ(column->itemAt(0)->widget(), view.folders());
    EXPECT_EQ(column->itemAt(1)->widget(), view.groups());
    EXPECT_EQ(column->itemAt(2)->widget(), view.types());
    EXPECT_EQ(column->itemAt(3)->widget(), view.tags());
    for (SidebarSection* section : {view.folders(), view.groups(), view.types(), view.tags()})
        EXPECT_TRUE(section->isVisibleTo(&view)) << section->headerText().toStdString();
    EXPECT_EQ(view.folders()->headerText(), "FOLDERS");

    EXPECT_EQ(titles(view.folderRows()), (std::vector<std::string>{"Files"}));
    EXPECT_EQ(titles(view.groupRows()), (std::vector<std::string>{"Files"}));
    const std::vector<std::string> kinds{"Folders 1", "Images 3", "PDFs 1", "Text 2"};
    EXPECT_EQ(countTexts(view.counts()), kinds);
    EXPECT_EQ(rowCounts(view.typeRows()), kinds);
    std::vector<std::string> symbols;
    for (SidebarRow* row : view.typeRows()) symbols.push_back(row->config().symbol);
    EXPECT_EQ(symbols, (std::vector<std::string>{"folder", "photo", "doc.richtext", "text.alignleft"}));
    if (tagged) {
        EXPECT_EQ(titles(view.tagRows()), (std::vector<std::string>{"Garden", "Red", "Work"}));
        for (SidebarRow* row : view.tagRows()) EXPECT_EQ(row->config().symbol, "tag");
    }

    // A deleted card leaves the count, though its file is still known.
    const UUID red = cardID("red.png");
    board().perform("Delete", [&](Transaction& change) { change.remove(red); });
    loop->advance(BoardController::kIndexDelay + 0.01);
    EXPECT_TRUE(board().infoByPath().contains((folder / "red.png").string()));
    EXPECT_EQ(rowCounts(view.typeRows()), (std::vector<std::string>{"Folders 1", "Images 2", "PDFs 1", "Text 2"}));
    EXPECT_EQ(view.counts(), BoardSections::counts(board()));
    if (tagged) {
        EXPECT_EQ(titles(view.tagRows()), (std::vector<std::string>{"Garden", "Work"}));
    }
    // Undo brings it back.
    board().undo();
    loop->advance(BoardController::kIndexDelay + 0.01);
    EXPECT_EQ(rowCounts(view.typeRows()), kinds);
}

TEST_F(BoardSectionsTest, WithoutFoldersOnlyTheMutedAddFolderRowShows) {
    openWindow();
    BoardSections& view = sections();
    EXPECT_TRUE(view.folders()->isVisibleTo(&view));
    for (SidebarSection* section : {view.groups(), view.types(), view.tags()}) EXPECT_FALSE(section->isVisibleTo(&view));
    EXPECT_TRUE(view.folderRows().empty());
    SidebarRow* add = view.addFolderRow();
    EXPECT_EQ(add->config().title, "Add Folder…");
    EXPECT_EQ(add->config().symbol, "plus");
    EXPECT_TRUE(add->config().muted);
    EXPECT_EQ(add->toolTip(), "");
    EXPECT_EQ(add->contextMenuPolicy(), Qt::DefaultContextMenu);

    // The row asks for folders and adds the chosen ones.
    const std::filesystem::path folder = writeBoardFiles("Picked");
    dialogs->chosenFolders = {folder.string()};
    QTest::mouseClick(add, Qt::LeftButton);
    settle();
    ASSERT_EQ(dialogs->choosers.size(), 1u);
    EXPECT_EQ(titles(view.folderRows()), (std::vector<std::string>{"Picked"}));
    EXPECT_TRUE(view.types()->isVisibleTo(&view));
    // The new row sits above "Add Folder…".
    EXPECT_LT(view.folders()->rows()->indexOf(view.folderRows()[0]), view.folders()->rows()->indexOf(add));
}

TEST_F(BoardSectionsTest, FolderRowsShowThePathOrTheAccessWarningAndActOnClick) {
    const std::filesystem::path marked = files.path() / "<b>x & y";
    std::filesystem::create_directories(marked);
    std::ofstream(marked / "a.txt") << "a\n";
    app().createBoard("Files", {marked.string()});
    settle();
    openWindow();
    auto canvas = std::make_shared<FakeCanvas>();
    board().setCanvas(canvas);
    SidebarRow* row = sections().folderRows().at(0);
    const SourceFolder source = board().record.get().sources.at(0);
    EXPECT_EQ(row->config().title, "<b>x & y");
    EXPECT_EQ(row->config().symbol, "folder");
    EXPECT_FALSE(row->config().tint);
    EXPECT_FALSE(row->config().selected || row->config().emphasized || row->config().muted || row->config().dot ||
                 row->config().count);
    // The markup in the name is shown as it is.
    EXPECT_EQ(plainTooltip(row), QString::fromStdString(source.path));
    EXPECT_TRUE(row->toolTip().contains("&lt;b&gt;x &amp; y"));

    // A click shows the region made for the folder.
    const std::optional<UUID> region = BoardSections::folderRegion(board().document(), source.id);
    ASSERT_TRUE(region);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(board().selection(), IDSet{*region});
    EXPECT_EQ(canvas->calls.back(), "zoom animated max 1");

    // Needing access: the orange triangle, the access tooltip, and a click that asks for the folder.
    board().needsAccess.modify([&](IDSet& ids) { ids.insert(source.id); });
    EXPECT_EQ(row->config().symbol, "exclamationmark.triangle");
    ASSERT_TRUE(row->config().tint);
    EXPECT_EQ(*row->config().tint, QColor(255, 149, 0));
    EXPECT_EQ(row->toolTip(), "Tesselwick can't read this folder. Click to grant access again.");
    board().setSelection({});
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_EQ(dialogs->folderRequests.size(), 1u);
    EXPECT_EQ(dialogs->folderRequests[0].start, source.path);
    EXPECT_TRUE(board().selection().empty());

    // A folder whose region is gone ignores the click.
    board().needsAccess.set({});
    board().perform("Delete", [&](Transaction& change) { change.remove(*region); });
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_TRUE(board().selection().empty());
}

TEST_F(BoardSectionsTest, OfSeveralRegionsForAFolderTheFirstInBoardOrderIsShown) {
    openBoardOfFiles();
    const UUID folder = UUID::random();
    auto region = [&](double x, double y) {
        CanvasItem item = CanvasItem::region("Copy", Rect{x, y, 300, 200}, std::nullopt);
        item.sourceID = folder;
        board().perform("Add", [&](Transaction& change) { change.set(item); });
        return item.id;
    };
    EXPECT_FALSE(BoardSections::folderRegion(board().document(), folder));
    const UUID right = region(500, 100.4);
    EXPECT_EQ(BoardSections::folderRegion(board().document(), folder), right);
    // Tops that round alike go by the left edge.
    const UUID left = region(0, 99.6);
    EXPECT_EQ(BoardSections::folderRegion(board().document(), folder), left);
    const UUID higher = region(900, 50.2);
    EXPECT_EQ(BoardSections::folderRegion(board().document(), folder), higher);
    SourceFolder source;
    source.id = folder;
    BoardSections::showFolder(board(), source);
    EXPECT_EQ(board().selection(), IDSet{higher});
}

TEST_F(BoardSectionsTest, EachFolderMenuEntryActsOnTheRealFolder) {
    const std::filesystem::path folder = writeBoardFiles();
    app().createBoard("Files", {folder.string()});
    settle();
    openWindow();
    const SourceFolder source = board().record.get().sources.at(0);
    ASSERT_FALSE(source.includeSubfolders);

    QMenu* menu = contextMenu(sections().folderRows().at(0));
    ASSERT_TRUE(menu);
    EXPECT_EQ(actionTexts(menu), QStringList({"Include Subfolders", "Reveal in File Manager", "Grant Access Again…", "—",
                                              "Remove from Board"}));
    QAction* subfolders = action(menu, "Include Subfolders");
    EXPECT_TRUE(subfolders->isCheckable());
    EXPECT_FALSE(subfolders->isChecked());
    // Turning subfolders on rescans: the note in the subfolder arrives.
    const std::string idea = (folder / "Notes" / "idea.txt").string();
    EXPECT_FALSE(board().document().itemByPath().contains(idea));
    subfolders->trigger();
    menu->close();
    EXPECT_TRUE(board().record.get().sources.at(0).includeSubfolders);
    settle();
    EXPECT_TRUE(board().document().itemByPath().contains(idea));
    std::unique_ptr<QMenu> checked(sections().folderMenu(board().record.get().sources.at(0), &sections()));
    EXPECT_TRUE(action(checked.get(), "Include Subfolders")->isChecked());

    action(checked.get(), "Reveal in File Manager")->trigger();
    EXPECT_EQ(workspace->calls, (std::vector<std::string>{"reveal " + source.path}));
    action(checked.get(), "Grant Access Again…")->trigger();
    ASSERT_EQ(dialogs->folderRequests.size(), 1u);

    // Remove acts at once, asks nothing, and leaves the files on disk.
    const std::size_t alerts = dialogs->alerts.size();
    action(checked.get(), "Remove from Board")->trigger();
    EXPECT_TRUE(board().record.get().sources.empty());
    EXPECT_TRUE(board().document().itemByPath().empty());
    EXPECT_EQ(dialogs->alerts.size(), alerts);
    EXPECT_TRUE(dialogs->confirmations.empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "red.png"));
    EXPECT_TRUE(sections().folderRows().empty());
}

TEST_F(BoardSectionsTest, GroupRowsAreTitledAndColouredAndShowTheirGroup) {
    openWindowOnFiles();
    auto canvas = std::make_shared<FakeCanvas>();
    board().setCanvas(canvas);
    const UUID trip = addGroup("Trip", CanvasColor::red, Rect{0, -3000, 400, 300});
    const UUID bare = addGroup(std::nullopt, std::nullopt, Rect{0, -2500, 400, 300});
    const UUID empty = addGroup("", CanvasColor::green, Rect{600, -2500, 400, 300});
    const UUID marked = addGroup("A\nB & <b>", CanvasColor::gray, Rect{0, -2000, 400, 300});
    const std::vector<SidebarRow*>& rows = sections().groupRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(titles(rows), (std::vector<std::string>{"Trip", "Untitled", "Untitled", "A\nB & <b>", "Files"}));
    settleLayouts();
    EXPECT_EQ(rows[3]->shownTitle(), "A B & <b>");
    const QColor dots[] = {rgb(0.96, 0.38, 0.36), rgb(0.33, 0.58, 0.98), rgb(0.40, 0.78, 0.45), rgb(0.62, 0.63, 0.66)};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(rows[i]->config().dot) << i;
        EXPECT_EQ(*rows[i]->config().dot, dots[i]) << i;
        EXPECT_EQ(rows[i]->config().dot->alphaF(), 1.0);
        EXPECT_EQ(rows[i]->config().symbol, "circle");
    }
    const UUID ids[] = {trip, bare, empty, marked};
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(rows[i], Qt::LeftButton);
        EXPECT_EQ(board().selection(), IDSet{ids[i]}) << i;
    }
    // Groups leave with their regions.
    board().perform("Delete", [&](Transaction& change) {
        for (const UUID& id : ids) change.remove(id);
    });
    deliverDeletes();
    EXPECT_EQ(titles(sections().groupRows()), (std::vector<std::string>{"Files"}));
}

TEST_F(BoardSectionsTest, TypeAndTagClicksNarrowOrWidenTheFilter) {
    openWindowOnFiles();
    const auto image = FileCategory::image;
    const auto pdf = FileCategory::pdf;
    using Span = SearchFilter::ModifiedWithin;
    struct TypeCase {
        SearchFilter before;
        FileCategory clicked;
        bool selectedBefore;
        SearchFilter after;
    };
    const TypeCase types[] = {
        {filterOf({}, Span::week, "Work"), image, false, filterOf({image}, Span::week, "Work")},
        {filterOf({image}, Span::week, "Work"), image, true, filterOf({}, Span::week, "Work")},
        {filterOf({image}, Span::any, {}), pdf, false, filterOf({pdf}, Span::any, {})},
        {filterOf({image, pdf}, Span::day, {}), pdf, false, filterOf({pdf}, Span::day, {})},
    };
    auto typeRow = [&](FileCategory category) -> SidebarRow* {
        for (SidebarRow* row : sections().typeRows())
            if (row->config().title == displayName(category)) return row;
        return nullptr;
    };
    for (const TypeCase& c : types) {
        board().setFilter(c.before);
        int selectedRows = 0;
        for (SidebarRow* row : sections().typeRows()) selectedRows += row->config().selected;
        // Only a filter of exactly one kind selects a row.
        EXPECT_EQ(selectedRows, c.before.categories.size() == 1 ? 1 : 0);
        ASSERT_TRUE(typeRow(c.clicked));
        EXPECT_EQ(typeRow(c.clicked)->config().selected, c.selectedBefore);
        QTest::mouseClick(typeRow(c.clicked), Qt::LeftButton);
        EXPECT_EQ(board().filter.get(), c.after) << displayName(c.clicked);
    }

    board().availableTags.set({"Red", "Work"});
    struct TagCase {
        SearchFilter before;
        std::size_t clicked;
        SearchFilter after;
    };
    const TagCase tags[] = {
        {filterOf({image}, Span::week, {}), 1, filterOf({image}, Span::week, "Work")},
        {filterOf({image}, Span::week, "Work"), 1, filterOf({image}, Span::week, {})},
        {filterOf({}, Span::any, "Work"), 0, filterOf({}, Span::any, "Red")},
    };
    for (const TagCase& c : tags) {
        board().setFilter(c.before);
        SidebarRow* row = sections().tagRows().at(c.clicked);
        EXPECT_EQ(row->config().selected, c.before.tag == row->config().title);
        QTest::mouseClick(row, Qt::LeftButton);
        EXPECT_EQ(board().filter.get(), c.after) << row->config().title;
    }
}

TEST_F(BoardSectionsTest, SectionFoldingIsKeptPerTitle) {
    defaults->set(SidebarSection::defaultsKey("Groups"), true);
    openWindowOnFiles();
    EXPECT_TRUE(sections().groups()->collapsed());
    EXPECT_FALSE(sections().folders()->collapsed());
    EXPECT_EQ(sections().groups()->header()->toolTip(), "Show Groups");
    sections().types()->toggle();
    auto stored = Defaults(Defaults::defaultPath()).object("sidebarCollapsed.Types");
    ASSERT_TRUE(stored && std::holds_alternative<bool>(*stored));
    EXPECT_TRUE(std::get<bool>(*stored));
}

}  // namespace tesselwick::testing
