/*
 * Drives the real sidebar of an offscreen main window with mouse clicks, key presses and menu
 * triggers, then checks the outcome in the rows' configs, in the open board and in the stored
 * records. The model is made on first use, so boards seeded before openWindow() take part in
 * choosing the open board, while addBoard() starts the model first and leaves "My Files" open.
 * Replaced widgets are freed only by deferred deletes, so deliverDeletes() usually follows an
 * action that rebuilds rows or closes a rename. The second group builds sections and rows without
 * a window; those sections keep their folds in the fixture's Defaults, and the fold animation runs
 * on its virtual clock.
 */
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include "Platform/Defaults.h"
#include "Support/WidgetScreenshots.h"
#include "Views/ViewParts.h"
#include "Views/ViewStyle.h"
#include "Views/SidebarRow.h"
#include "Views/SidebarSection.h"
#include "WindowFixture.h"

namespace tesselwick::testing {

using SidebarTest = WindowFixture;

namespace {

// Matches the whole title, including the single "…" character, and gives null when nothing
// matches. Callers trigger the result directly, so their titles have to equal the menu's text
// exactly.
QAction* menuItem(QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions())
        if (action->text() == title) return action;
    return nullptr;
}

// Reads the titles from the row configs rather than from painted text, in the order boardRows()
// gives, so comparing with a vector checks order and count as well.
std::vector<std::string> rowTitles(SidebarView& sidebar) {
    std::vector<std::string> titles;
    for (SidebarRow* row : sidebar.boardRows()) titles.push_back(row->config().title);
    return titles;
}

}  // namespace

TEST_F(SidebarTest, OneRowPerBoardTheOpenOneEmphasizedUnderItsCurrentName) {
    seedBoard("Alpha", 1);
    seedBoard("Beta", 2);  // before the model: Alpha opens
    openWindow();
    SidebarView& sidebar = *window->sidebar();
    EXPECT_EQ(rowTitles(sidebar), (std::vector<std::string>{"Alpha", "Beta"}));
    for (SidebarRow* row : sidebar.boardRows()) {
        // Emphasis marks the open board and is separate from selection: Alpha is emphasized, yet
        // no row here is selected.
        EXPECT_EQ(row->config().emphasized, row->config().title == "Alpha");
        EXPECT_FALSE(row->config().selected);
        EXPECT_EQ(row->config().symbol, "square.grid.2x2");
    }
    // A rename of the open board shows before the list is reloaded.
    board().record.modify([](BoardRecord& r) { r.name = "Renamed here"; });
    EXPECT_EQ(sidebar.boardRows()[0]->config().title, "Renamed here");
    // A click opens that board.
    QTest::mouseClick(sidebar.boardRows()[1], Qt::LeftButton);
    // Opening Beta replaces widgets. The rows are fetched again below rather than kept from before
    // the click, since an old row pointer may be gone after this call.
    deliverDeletes();
    EXPECT_EQ(board().record.get().name, "Beta");
    EXPECT_TRUE(sidebar.boardRows()[1]->config().emphasized);
    EXPECT_FALSE(sidebar.boardRows()[0]->config().emphasized);
}

TEST_F(SidebarTest, RenameFillsThatBoardsNameAndCancelRenamesNothing) {
    BoardRecord alpha = addBoard("Alpha", 1);
    openWindow();
    SidebarView& sidebar = *window->sidebar();
    // The menu has the sidebar as its parent but is owned here. It is destroyed at the end of the
    // test, before the fixture tears down the window, and takes itself off its parent's child
    // list, so it is not deleted twice.
    std::unique_ptr<QMenu> menu(sidebar.boardMenu(alpha, &sidebar));
    QStringList titles;
    for (QAction* action : menu->actions()) titles << action->text();
    EXPECT_EQ(titles, QStringList({"Rename…", "Delete Board…"}));
    menuItem(menu.get(), "Rename…")->trigger();
    ASSERT_TRUE(sidebar.renameAlert());
    // Window modality blocks only the window the alert belongs to, not the whole application.
    EXPECT_EQ(sidebar.renameAlert()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sidebar.renameField()->text(), "Alpha");
    EXPECT_EQ(sidebar.renameField()->placeholderText(), "Name");
    // Typing a different name first gives Escape something to discard; with the text still
    // "Alpha", a cancel that saved would go unnoticed.
    sidebar.renameField()->setText("Gamma");
    QTest::keyClick(sidebar.renameAlert(), Qt::Key_Escape);
    deliverDeletes();
    EXPECT_FALSE(sidebar.renaming());
    // Each entry is the board's name followed by its sort index, so Alpha, added at index 1, reads
    // "Alpha 1". The same string therefore catches a changed name and a changed position.
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"My Files 0", "Alpha 1"}));

    // Another board's Rename… shows that board's name.
    std::unique_ptr<QMenu> mine(sidebar.boardMenu(app().boards.get()[0], &sidebar));
    menuItem(mine.get(), "Rename…")->trigger();
    EXPECT_EQ(sidebar.renameField()->text(), "My Files");
    sidebar.renameField()->setText("Home");
    QTest::mouseClick(sidebar.renameButton(), Qt::LeftButton);
    deliverDeletes();
    EXPECT_EQ(board().record.get().name, "Home");
    // "My Files" is the open board, so its rename has to reach the live record and the window
    // title too, not just the list.
    EXPECT_EQ(window->windowTitle(), "Home");
}

TEST_F(SidebarTest, RenameIsDisabledForABlankName) {
    BoardRecord alpha = addBoard("Alpha", 1);
    openWindow();
    SidebarView& sidebar = *window->sidebar();
    sidebar.beginRename(alpha);
    // Spaces, tabs and line breaks count as blank in any mix, not just an empty field.
    for (const char* blank : {"", "   ", "\n\t", " \r\n "}) {
        sidebar.renameField()->setText(blank);
        EXPECT_FALSE(sidebar.renameButton()->isEnabled()) << blank;
    }
    // Spaces around real text do not block the rename. Whether they are kept in the stored name is
    // not checked here.
    sidebar.renameField()->setText(" Gamma ");
    EXPECT_TRUE(sidebar.renameButton()->isEnabled());
}

TEST_F(SidebarTest, RenamingABoardDeletedMeanwhileDoesNotBringItBack) {
    BoardRecord alpha = addBoard("Alpha", 1);
    openWindow();
    SidebarView& sidebar = *window->sidebar();
    sidebar.beginRename(alpha);
    // The board goes while its rename alert is still up, so the alert is left holding a record
    // that is no longer stored.
    app().deleteBoard(alpha.id);
    ASSERT_EQ(storedNames(), (std::vector<std::string>{"My Files 0"}));
    sidebar.renameField()->setText("Back again");
    QTest::mouseClick(sidebar.renameButton(), Qt::LeftButton);
    // Confirming must not write the old record back: a save that inserts when nothing matches
    // would make "Back again" appear here.
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"My Files 0"}));
}

TEST_F(SidebarTest, DeleteAsksThroughTheDialogsAndCancelKeepsTheBoard) {
    BoardRecord alpha = addBoard("Alpha", 1);
    openWindow();
    SidebarView& sidebar = *window->sidebar();
    // The scripted dialogs answer every confirmation with this flag, so the first delete is
    // refused and the second, after the flag flips, goes through.
    dialogs->confirms = false;
    std::unique_ptr<QMenu> menu(sidebar.boardMenu(alpha, &sidebar));
    menuItem(menu.get(), "Delete Board…")->trigger();
    // The recorded question shows that the menu item did ask. Without it, an item that did nothing
    // would also leave both boards in place and pass the next check.
    ASSERT_EQ(dialogs->confirmations.size(), 1u);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"My Files 0", "Alpha 1"}));
    dialogs->confirms = true;
    menuItem(menu.get(), "Delete Board…")->trigger();
    deliverDeletes();
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"My Files 0"}));
    EXPECT_EQ(rowTitles(sidebar), (std::vector<std::string>{"My Files"}));
}

TEST_F(SidebarTest, TheFooterMakesBoardsAndOpensTheSwitcher) {
    openWindow();
    SidebarView& sidebar = *window->sidebar();
    EXPECT_EQ(sidebar.newBoardButton()->text(), "New Board");
    EXPECT_EQ(sidebar.goToBoardButton()->toolTip(), "Go to Board (Ctrl+K)");
    // Two rounds show that names may repeat, as the second board is also "Untitled Board", and
    // that the button still works after the first board has changed the sidebar. It is fetched
    // anew each time in case it was replaced.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(sidebar.newBoardButton(), Qt::LeftButton);
        deliverDeletes();
    }
    EXPECT_EQ(rowTitles(sidebar), (std::vector<std::string>{"My Files", "Untitled Board", "Untitled Board"}));
    // A new board is opened as well as listed; otherwise "My Files" would still be the current
    // one.
    EXPECT_EQ(board().record.get().name, "Untitled Board");
    QTest::mouseClick(sidebar.goToBoardButton(), Qt::LeftButton);
    EXPECT_TRUE(app().showQuickSwitcher.get());
    // The footer stays in view below the scrolling list.
    EXPECT_EQ(sidebar.footer()->parentWidget(), &sidebar);
    EXPECT_EQ(sidebar.footer()->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
}

// Light, dark and light again while the window is open: the footer's
// buttons and a prominent button take each look's colours, and the New Board
// text is drawn in them.
TEST_F(SidebarTest, TheFooterButtonsFollowALiveSwitchOfAppearance) {
    openWindow();
    SidebarView& sidebar = *window->sidebar();
    QToolButton* newBoard = sidebar.newBoardButton();
    // Never shown and not part of the window, so the prominent button has to pick up the new
    // palette by itself.
    QWidget holder;
    QPushButton* prominent = ViewParts::button(&holder, "Keep");
    ViewParts::makeProminent(prominent);
    // The final return to light catches colours that are set once and then stick after the first
    // switch.
    for (bool dark : {false, true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        useAppearance(dark);
        // Lets queued palette and style changes reach the widgets before their colours are read.
        QCoreApplication::processEvents();
        const QPalette look = QApplication::palette();
        // HexArgb keeps the alpha in the text, so two colours that differ only in opacity do not
        // compare equal.
        const auto name = [](QColor colour) { return colour.name(QColor::HexArgb).toStdString(); };
        for (QToolButton* button : {newBoard, sidebar.goToBoardButton()})
            EXPECT_EQ(name(button->palette().color(QPalette::ButtonText)), name(ViewStyle::secondary(look)))
                << button->text().toStdString();
        EXPECT_EQ(name(prominent->palette().color(QPalette::Button)), name(ViewStyle::accent(look)));
        EXPECT_EQ(name(prominent->palette().color(QPalette::ButtonText)), name(look.color(QPalette::HighlightedText)));

        // The text right of the symbol: its ink stands out from the window towards the look's text colour.
        const QColor ground = look.color(QPalette::Window);
        const QImage drawn = renderAt2x(*newBoard, ground);
        // The image is drawn at twice the logical size, so logical positions are doubled. An icon
        // 16 wide, for example, gives (16 + 4) * 2 = 40, and columns left of that are skipped so
        // that the symbol cannot pass for text.
        const int textLeft = (newBoard->iconSize().width() + 4) * 2;
        // Starts as the background, at distance zero, and is replaced by each pixel whose
        // lightness lies further away. It ends as the strongest ink, so the blended pixels at
        // glyph edges do not count.
        QColor ink = ground;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = textLeft; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (std::abs(pixel.lightness() - ground.lightness()) > std::abs(ink.lightness() - ground.lightness()))
                    ink = pixel;
            }
        // The sign depends on the look, since text is lighter than a dark ground and darker than a
        // light one. In the light look, a ground of 240 and ink of 60 give 180, which passes; ink
        // on the wrong side gives a negative number and fails.
        const int towardsText = dark ? ink.lightness() - ground.lightness() : ground.lightness() - ink.lightness();
        EXPECT_GT(towardsText, 60) << ink.name().toStdString() << " on " << ground.name().toStdString();
    }
}

TEST_F(SidebarTest, BoardPiecesShowOnlyWithAnOpenBoardAtTheirIndexes) {
    // The stub pieces have to be in place before openWindow(), which copies them and fills in the
    // real ones only where a test set none.
    std::vector<std::pair<std::string, int>> revealed;
    pieces.libraryRows = [](const std::shared_ptr<BoardController>&, QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setObjectName("library");
        return w;
    };
    pieces.boardSections = [](const std::shared_ptr<BoardController>&, QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setObjectName("sections");
        return w;
    };
    pieces.introReveal = [&](QWidget* part, int index) {
        // The two stubs carry object names; a part without one is logged as "section". That is how
        // the boards section is recognised at index 1 below.
        revealed.emplace_back(part->objectName().isEmpty() ? "section" : part->objectName().toStdString(), index);
    };
    openWindow();
    SidebarView& sidebar = *window->sidebar();
    // The cast is unchecked, so the content's layout has to remain a QVBoxLayout.
    auto* stack = static_cast<QVBoxLayout*>(sidebar.content()->layout());
    ASSERT_TRUE(sidebar.libraryRows());
    EXPECT_EQ(stack->indexOf(sidebar.libraryRows()), 0);
    EXPECT_EQ(stack->indexOf(sidebar.boardsSection()), 1);
    EXPECT_EQ(stack->indexOf(sidebar.boardSections()), 2);
    EXPECT_EQ(stack->spacing(), 15);
    EXPECT_EQ(stack->contentsMargins(), QMargins(8, 4, 8, 16));
    EXPECT_NE(std::find(revealed.begin(), revealed.end(), std::pair<std::string, int>{"library", 0}), revealed.end());
    EXPECT_NE(std::find(revealed.begin(), revealed.end(), std::pair<std::string, int>{"section", 1}), revealed.end());
    // The footer is found by its reveal index alone, whatever name it was logged under; -1 means
    // that no part was revealed at 5.
    int footerIndex = -1;
    for (auto& [name, index] : revealed)
        if (index == 5) footerIndex = index;
    EXPECT_EQ(footerIndex, 5);

    // With no open board, the library rows and board sections have nothing to show and go, while
    // the boards list has to stay so that another board can be picked.
    app().current.set(nullptr);
    deliverDeletes();
    EXPECT_FALSE(sidebar.libraryRows());
    EXPECT_FALSE(sidebar.boardSections());
    EXPECT_TRUE(sidebar.boardsSection()->isVisibleTo(&sidebar));
}

TEST_F(SidebarTest, TheBoardsFoldIsReadBackByANewWindow) {
    openWindow();
    SidebarSection* section = window->sidebar()->boardsSection();
    EXPECT_FALSE(section->collapsed());
    EXPECT_EQ(section->header()->toolTip(), "Hide Boards");
    QTest::mouseClick(section->header(), Qt::LeftButton);
    EXPECT_TRUE(section->collapsed());
    // A separate Defaults object on the same path reads the flag, which shows that it was written
    // out and not merely held by the shared instance.
    EXPECT_EQ(Defaults(Defaults::defaultPath()).object("sidebarCollapsed.Boards"), Defaults::Value(true));
    window.reset();
    deliverDeletes();
    // The new window gets a new Defaults, so the fold can come only from what was stored, not from
    // values the old object still held.
    defaults = std::make_shared<Defaults>(Defaults::defaultPath());
    openWindow();
    // The earlier pointer died with the first window and has to be fetched again.
    section = window->sidebar()->boardsSection();
    EXPECT_TRUE(section->collapsed());
    EXPECT_FALSE(section->content()->isVisibleTo(section));
    EXPECT_EQ(section->header()->toolTip(), "Show Boards");
}

using SidebarSectionTest = WindowFixture;

TEST_F(SidebarSectionTest, HeaderLooksFollowTheFoldAndThePointer) {
    // Set before the section is built, because a section takes its starting state from this flag.
    // The key is "sidebarCollapsed." followed by the title.
    defaults->set("sidebarCollapsed.Groups", true);
    SidebarSection groups("Groups", defaults);
    SidebarSection folders("Folders", defaults);
    EXPECT_TRUE(groups.collapsed());
    EXPECT_FALSE(folders.collapsed());
    EXPECT_EQ(groups.headerText(), "GROUPS");
    // A quarter turn back marks a folded section; an open one has angle 0.
    EXPECT_DOUBLE_EQ(groups.chevronAngle(), -M_PI / 2);
    // A folded section shows its chevron all the time, while an open one shows it only under the
    // pointer, as the hover step below checks.
    EXPECT_EQ(groups.chevronOpacity(), 1);
    EXPECT_EQ(groups.header()->toolTip(), "Show Groups");
    EXPECT_EQ(groups.header()->accessibleDescription(), "Collapsed");
    EXPECT_EQ(folders.chevronAngle(), 0);
    EXPECT_EQ(folders.chevronOpacity(), 0);
    folders.setHovering(true);
    EXPECT_EQ(folders.chevronOpacity(), 1);
    EXPECT_EQ(folders.header()->accessibleDescription(), "Expanded");
    // Folding one leaves the other.
    folders.toggle();
    EXPECT_TRUE(groups.collapsed());
    EXPECT_EQ(Defaults(Defaults::defaultPath()).object("sidebarCollapsed.Folders"), Defaults::Value(true));
    EXPECT_EQ(Defaults(Defaults::defaultPath()).object("sidebarCollapsed.Groups"), Defaults::Value(true));
    // Same title, same flag.
    SidebarSection again("Folders", defaults);
    EXPECT_TRUE(again.collapsed());
}

TEST_F(SidebarSectionTest, FoldingRunsOnTheSectionSpring) {
    // Passing the loop puts the fold animation on the virtual clock, so advance() decides exactly
    // how far it has run.
    SidebarSection section("Tags", defaults, loop);
    for (int i = 0; i < 4; ++i)
        section.rows()->addWidget(new SidebarRow({"Tag", "tag", false, false, std::nullopt, std::nullopt, std::nullopt,
                                                  false, {}}));
    section.show();
    EXPECT_EQ(section.shownFraction(), 1);
    section.toggle();
    EXPECT_TRUE(section.collapsed());
    EXPECT_EQ(Defaults(Defaults::defaultPath()).object("sidebarCollapsed.Tags"), Defaults::Value(true));
    // The state and the stored flag change at once, but the content stays visible until the spring
    // has run out, so collapsed() alone does not say what is on screen.
    EXPECT_TRUE(section.content()->isVisibleTo(&section));
    loop->advance(0.05);
    const double midway = section.shownFraction();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 1);
    // Four rows of 25 plus 3 make 103. A maximum height below that shows the content being clipped
    // during the fold.
    EXPECT_LT(section.content()->maximumHeight(), 4 * 25 + 3);
    loop->advance(ViewStyle::kSectionSpring.duration());
    // Compared with "at most" because a spring may end slightly past its target.
    EXPECT_LE(section.shownFraction(), 0);
    EXPECT_FALSE(section.content()->isVisibleTo(&section));
    section.toggle();
    loop->advance(ViewStyle::kSectionSpring.duration() + 0.02);
    EXPECT_EQ(section.shownFraction(), 1);
    EXPECT_TRUE(section.content()->isVisibleTo(&section));
    // The height cap is lifted once the section is open again; a cap left behind would cut off
    // rows added later.
    EXPECT_EQ(section.content()->maximumHeight(), QWIDGETSIZE_MAX);
}

TEST_F(SidebarSectionTest, RowLooksByState) {
    QPalette palette = lightPalette();
    const QColor primary = palette.color(QPalette::WindowText);
    // Four input flags, then the expected title opacity, background opacity and weight. The cases
    // fix the priorities: muting alone dims the title from 0.72 to 0.45, but selection or emphasis
    // brings it to 1 despite muting. Only selection gives the 0.08 background, which hovering
    // leaves alone, while an unselected row gets 0.04 under the pointer.
    struct Case {
        bool selected, emphasized, muted, hovering;
        double titleAlpha, background;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {false, false, false, false, 0.72, 0, QFont::Normal}, {false, false, true, false, 0.45, 0, QFont::Normal},
        {true, false, true, false, 1, 0.08, QFont::Medium},   {false, true, true, false, 1, 0, QFont::Medium},
        {true, false, false, true, 1, 0.08, QFont::Medium},   {false, false, false, true, 0.72, 0.04, QFont::Normal},
    };
    for (const Case& c : cases) {
        SidebarRow row({"Row", "folder", c.selected, c.emphasized, std::nullopt, std::nullopt, std::nullopt, c.muted, {}});
        row.setPalette(palette);
        if (c.hovering) {
            // A hand-made enter event stands in for a real pointer, as these rows are never shown.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(&row, &enter);
        }
        // QColor stores its channels as integers, so 0.72 does not come back exactly. rgb() on the
        // next line ignores alpha, so only the hue is compared there.
        EXPECT_NEAR(row.titleColor().alphaF(), c.titleAlpha, 0.01);
        EXPECT_EQ(row.titleColor().rgb(), primary.rgb());
        EXPECT_DOUBLE_EQ(row.backgroundOpacity(), c.background);
        EXPECT_EQ(row.titleFont().weight(), c.weight);
        EXPECT_EQ(row.symbolColor().alphaF() > 0.9, c.selected || c.emphasized);
    }
    // A count of 0 is a real value and shows "0", whereas an absent count shows nothing. Large
    // counts are written without digit grouping.
    SidebarRow tinted({"Tinted", "folder", true, false, std::nullopt, 0, QColor(Qt::red), false, {}});
    EXPECT_EQ(tinted.symbolColor(), QColor(Qt::red));
    EXPECT_EQ(tinted.shownCount(), "0");
    SidebarRow plain({"Plain", "folder", false, false, std::nullopt, std::nullopt, std::nullopt, false, {}});
    EXPECT_EQ(plain.shownCount(), "");
    SidebarRow many({"Many", "folder", false, false, std::nullopt, 12345, std::nullopt, false, {}});
    EXPECT_EQ(many.shownCount(), "12345");
}

TEST_F(SidebarSectionTest, RowGeometryAndALongTitleCutInTheMiddle) {
    SidebarRow row({"A very long board name that cannot fit\ninto the sidebar column at all", "folder", false, false,
                    std::nullopt, 7, std::nullopt, false, {}});
    row.resize(184, 25);
    EXPECT_EQ(row.height(), 25);
    // 8 + 16 + 7 puts the title's left edge at 31.
    EXPECT_EQ(row.titleRect().left(), 8 + 16 + 7);
    EXPECT_EQ(row.titleFont().pixelSize(), 13);  // 12.5 rounds to 13 logical pixels
    const QString shown = row.shownTitle();
    EXPECT_TRUE(shown.startsWith("A very"));
    // U+2026 is the ellipsis that marks the cut. The line break in the title must also be gone,
    // since the row draws one line.
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_FALSE(shown.contains('\n'));
    EXPECT_LE(QFontMetrics(row.titleFont()).horizontalAdvance(shown), row.titleRect().width());
    int clicks = 0;
    SidebarRow clickable({"Open", "folder", false, false, std::nullopt, std::nullopt, std::nullopt, false,
                          [&clicks] { ++clicks; }});
    clickable.resize(184, 25);
    // The click lands at x = 150, far from the symbol, so the row has to respond across its width
    // and not just at its left end.
    QTest::mouseClick(&clickable, Qt::LeftButton, {}, QPoint(150, 12));
    EXPECT_EQ(clicks, 1);
}

}  // namespace tesselwick::testing
