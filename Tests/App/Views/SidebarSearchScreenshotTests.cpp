#include <QDir>
#include <QSet>

#include "SidebarSearchFixture.h"
#include "Support/PixelProbes.h"
#include "System/ThemeFileIcons.h"
#include "Views/ElidedLabel.h"
#include "Views/InboxBar.h"
#include "Views/MaterialCapsule.h"
#include "Views/SidebarSection.h"
#include "Support/WidgetScreenshots.h"

namespace tesselwick::testing {

namespace {

// The window at device pixel ratio 2, cut to `area` (window points) and
// saved as screenshots/sidebar-search/<name>.png.
QImage shoot(QWidget& window, QRect area, const QString& name) {
    SidebarSearchFixture::settleLayouts();
    QImage image = renderAt2x(window, window.palette().color(QPalette::Window), area);
    keepScreenshot(image, TESSELWICK_SIDEBAR_SCREENSHOTS_DIR, name);
    return image;
}

QImage shootWidget(QWidget& widget, const QString& name) {
    SidebarSearchFixture::settleLayouts();
    widget.adjustSize();
    return shoot(widget, widget.rect(), name);
}

// A blank render has one or two colours; a drawn one has text and edges.
void expectSidebarDrawn(const QImage& image, const QString& name) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 12) << name.toStdString();
}



}  // namespace

class SidebarSearchScreenshotTest : public SidebarSearchFixture {
public:
    // The desktop's own file icons, so the result rows show theirs.
    std::shared_ptr<ThumbnailProvider> themed =
        ThumbnailProvider::make(*loop, *workers, thumbnailSource, std::make_shared<ThemeFileIcons>());

    SidebarSearchScreenshotTest() {
        installSidebarSearchPieces(pieces, {nullptr, defaults, loop, themed, shelf, workspace});
    }

    // Two folders, one of them no longer readable; tags; a group of the user's.
    void openSidebarBoard() {
        const std::filesystem::path folder = writeBoardFiles();
        const std::filesystem::path archive = writeBoardFiles("Archive");
        tag(folder / "red.png", "Work,Red");
        tag(folder / "plan.txt", "Garden");
        app().createBoard("Files", {folder.string(), archive.string()});
        settle();
        addGroup("Trip to Oslo", CanvasColor::purple, Rect{-2000, -2000, 400, 300});
        board().needsAccess.set(IDSet{board().record.get().sources.at(1).id});
        board().inboxCount.set(4);
        shelf->set(false, false, 2);
        openWindow();
        window->resize(1200, 1100);
        loop->advance(2);
    }

    QRect inWindow(QWidget* widget) { return QRect(widget->mapTo(window.get(), QPoint()), widget->size()); }

    // The panel with a margin of the board around it.
    QImage shootPanel(const QString& name) {
        loop->advance(0.1);
        settleLayouts();
        const QRect area = inWindow(&panel()).adjusted(-16, -16, 16, 16);
        QImage image = shoot(*window, area, name);
        expectSidebarDrawn(image, name);
        const QRect summary = inWindow(panel().summaryLabel()).translated(-area.topLeft());
        EXPECT_TRUE(hasColourNear(image, summary, panel().palette().color(QPalette::WindowText), 90)) << name.toStdString();
        return image;
    }
};

TEST_F(SidebarSearchScreenshotTest, FullSidebar) {
    openSidebarBoard();
    QWidget* sidebar = window->sidebar();
    const QRect area = inWindow(sidebar);
    QImage image = shoot(*window, area, "sidebar");
    expectSidebarDrawn(image, "sidebar");
    BoardSections& view = sections();
    for (SidebarSection* section : {view.folders(), view.groups(), view.types(), view.tags()})
        EXPECT_TRUE(section->isVisible()) << section->headerText().toStdString();
    // The orange triangle of the folder needing access.
    SidebarRow* locked = view.folderRows().at(1);
    const QRect icon = QRect(inWindow(locked).topLeft() - area.topLeft(), QSize(SidebarRow::kPadding + SidebarRow::kIconWidth, locked->height()));
    EXPECT_TRUE(hasColourNear(image, icon, QColor(255, 149, 0), 90));
    // The purple dot of the user's group.
    SidebarRow* trip = view.groupRows().at(0);
    EXPECT_EQ(trip->config().title, "Trip to Oslo");
    const QRect dot = QRect(inWindow(trip).topLeft() - area.topLeft(), QSize(SidebarRow::kPadding + SidebarRow::kIconWidth, trip->height()));
    EXPECT_TRUE(hasColourNear(image, dot, QColor::fromRgbF(0.63f, 0.49f, 0.93f), 60));
    // The selected All Files row's ink.
    SidebarRow* all = libraryRows().row(LibraryRows::allFiles);
    EXPECT_TRUE(hasColourNear(image, all->titleRect().translated(inWindow(all).topLeft() - area.topLeft()),
                              all->titleColor(), 90));
}

TEST_F(SidebarSearchScreenshotTest, InboxAndFolderMenus) {
    openSidebarBoard();
    std::unique_ptr<QMenu> inbox(libraryRows().inboxMenu(window.get()));
    expectSidebarDrawn(shootWidget(*inbox, "menu-inbox"), "menu-inbox");
    std::unique_ptr<QMenu> folder(sections().folderMenu(board().record.get().sources.at(0), window.get()));
    expectSidebarDrawn(shootWidget(*folder, "menu-folder"), "menu-folder");
}

TEST_F(SidebarSearchScreenshotTest, PanelStates) {
    openSidebarBoard();
    board().inboxCount.set(0);
    board().searchText.set("plan");
    board().searchResults.set({cardID("plan.txt"), cardID("list.txt")});
    board().contentMatches.set({cardID("report.pdf")});
    board().relatedTerms.set({"garden", "seeds"});
    board().relatedMatches.set({cardID("photo.jpg"), cardID("blue.png")});
    shootPanel("panel-three-lists");

    board().searchText.set("");
    board().searchResults.set({});
    board().contentMatches.set({});
    board().relatedTerms.set({});
    board().similarSource.set(cardID("red.png"));
    board().relatedMatches.set({cardID("blue.png"), cardID("photo.jpg")});
    shootPanel("panel-look-alikes");

    board().similarSource.set(std::nullopt);
    board().relatedMatches.set({});
    board().searchScope.set(board().groups().front().id);
    shootPanel("panel-scope");
    EXPECT_EQ(panel().summaryLabel()->text(), "Type to search this group");
    EXPECT_TRUE(panel().scopeChip()->isVisible());

    board().searchScope.set(std::nullopt);
    board().searchText.set("zzz");
    shootPanel("panel-no-matches");
    EXPECT_EQ(panel().summaryLabel()->text(), "No matches");
}

// A Find Similar's panel under the Inbox banner, from the smallest window up:
// the banner never lies over the panel, whose title stays whole and shows its ink.
TEST_F(SidebarSearchScreenshotTest, TheInboxBannerKeepsOffTheResultsPanelAtEveryWindowSize) {
    openSidebarBoard();
    board().similarSource.set(cardID("photo.jpg"));
    board().relatedMatches.set({cardID("blue.png"), cardID("red.png")});
    auto layOut = [&](QSize size) {
        window->resize(size);
        loop->advance(0.1);
        settleLayouts();
        ASSERT_EQ(window->size(), size);
        const QRect bar = inWindow(boardView().inboxBar()), shown = inWindow(&panel());
        ASSERT_TRUE(boardView().inboxBar()->inboxBanner()->isVisible());
        ASSERT_TRUE(panel().isVisible());
        EXPECT_FALSE(bar.intersects(shown)) << size.width() << "×" << size.height() << ": the bar at "
                                            << bar.x() << "," << bar.y() << " " << bar.width() << "×" << bar.height()
                                            << ", the panel at " << shown.x() << "," << shown.y();
        EXPECT_EQ(panel().summaryLabel()->shownText(), "Similar to photo.jpg");
    };
    for (int width = MainView::kMinimumWidth; width <= 1920; width += 20)
        layOut(QSize(width, width == MainView::kMinimumWidth ? MainView::kMinimumHeight : 800));
    const std::pair<QSize, const char*> shots[] = {
        {QSize(MainView::kMinimumWidth, MainView::kMinimumHeight), "inbox-and-panel-smallest"},
        {QSize(MainView::kDefaultWidth, MainView::kDefaultHeight), "inbox-and-panel-full"},
    };
    for (const auto& [size, name] : shots) {
        layOut(size);
        QImage image = shoot(*window, window->rect(), name);
        const QRect title = inWindow(panel().summaryLabel());
        EXPECT_TRUE(hasColourNear(image, title, panel().palette().color(QPalette::WindowText), 90)) << name;
    }
}

}  // namespace tesselwick::testing
