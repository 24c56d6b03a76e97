// The built program on a virtual X server, as a user starts it: its window
// looked at pixel by pixel, input through the X server, the board through
// its own MCP endpoint. Catches what fixtures that hand in their own
// services never see.
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>

#include "AppProgram/AppWindowFixture.h"
#include "Support/Screenshots.h"

namespace tesselwick::testing {

VirtualDisplay* virtualDisplay = nullptr;

namespace {

using namespace std::chrono_literals;

TEST_F(AppWindowTest, PicturesAndPDFPagesAreDrawnOnTheirCardsAndAnEmptyPictureHarmsNoHelper) {
    seedBoard();
    QProcess& app = start();
    const auto pid = static_cast<pid_t>(app.processId());
    std::set<pid_t> helpersSeen;
    QImage screen;
    const bool drawn = eventually(
        [&] {
            for (pid_t helper : helperProcesses(pid)) helpersSeen.insert(helper);
            screen = grabScreen();
            for (const QColor& colour : {kRed, kGreen, kBlue, kMagenta})
                if (findColour(screen, colour).pixels < 400) return false;
            return true;
        },
        30s);
    saveScreenshot(screen, "board-with-thumbnails");
    ASSERT_TRUE(drawn) << "red " << findColour(screen, kRed).pixels << ", green " << findColour(screen, kGreen).pixels
                       << ", blue " << findColour(screen, kBlue).pixels << ", PDF page "
                       << findColour(screen, kMagenta).pixels << " pixels\n"
                       << errors(app);

    // The empty picture was asked for with the others; a helper it ended
    // would have left its pid behind.
    eventually([&] {
        for (pid_t helper : helperProcesses(pid)) helpersSeen.insert(helper);
        return false;
    }, 2s);
    EXPECT_FALSE(helpersSeen.empty());
    EXPECT_EQ(helperProcesses(pid), helpersSeen) << "a media helper ended";
    const std::string log = errors(app);
    EXPECT_EQ(log.find("can't be started"), std::string::npos) << log;

    ::kill(pid, SIGTERM);
    EXPECT_EQ(finish(app), 0);
}

// Quick Look on a PDF card: the preview opened at the screen's corner as a
// window of its own, and showed the page as a thumbnail in its middle.
TEST_F(AppWindowTest, QuickLookOpensOverTheAppsWindowAsItsDialogAndThePDFPageFillsIt) {
    seedBoard();
    QProcess& app = start();
    QImage screen;
    ASSERT_TRUE(eventually([&] { return findColour(screen = grabScreen(), kMagenta).pixels >= 400; }, 30s))
        << errors(app);
    const QPoint card = findColour(screen, kMagenta).bounds.center();
    const unsigned long window = windowNamed("Pictures");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(xdotool("windowfocus --sync " + std::to_string(window)));
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(card.x()) + " " + std::to_string(card.y()) + " click 1"));
    ASSERT_TRUE(xdotool("key space"));
    unsigned long preview = 0;
    ASSERT_TRUE(eventually([&] { return (preview = windowNamed("page.pdf")) != 0; })) << errors(app);
    std::this_thread::sleep_for(500ms);  // it grows from the card, then the page arrives
    QRect shown;
    ColourPatch page;
    eventually([&] {
        shown = windowRect(preview);
        page = findColour(grabScreen().copy(shown), kMagenta);
        return page.bounds.width() >= 400;
    }, 10s);
    saveScreenshot(grabScreen(), "pdf-preview");

    const QRect main = windowRect(window);
    EXPECT_LE((shown.center() - main.center()).manhattanLength(), 4)
        << "preview at " << shown.x() << "," << shown.y() << ", window at " << main.x() << "," << main.y();
    EXPECT_EQ(transientFor(preview), window);
    // The 300 × 400 page at the panel's size, as a picture would be.
    EXPECT_GE(page.bounds.width(), 400) << page.bounds.width() << " × " << page.bounds.height();
    EXPECT_GE(page.bounds.height(), 400);
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    EXPECT_EQ(finish(app), 0);
}

TEST_F(AppWindowTest, LayOutByTypeThenQuitAndStartAgainKeepsTheBoardGroupsAndCamera) {
    const BoardRecord board = seedBoard();
    const std::uint16_t port = freePort();
    enableMCP(port);
    const auto regions = [&] {
        std::vector<std::string> found;
        for (const CanvasItem& item : store()->items(board.id)) {
            if (item.kind != ItemKind::region) continue;
            found.push_back(item.text.value_or("") + " " + std::to_string(item.frame.origin.x) + "," +
                            std::to_string(item.frame.origin.y) + " " + std::to_string(item.frame.size.width) + "x" +
                            std::to_string(item.frame.size.height));
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    const auto groups = [&] {
        const std::string session = sessionHeader(post(port, token(), kInitialize));
        const std::string reply = post(port, token(), call("list_groups", "{}"), session);
        return reply.substr(std::min(reply.size(), reply.find("\r\n\r\n")));
    };
    const auto cameraOf = [&] {
        for (const BoardRecord& stored : store()->boards())
            if (stored.id == board.id) return stored.camera;
        return Camera();
    };

    QProcess& first = start();
    ASSERT_TRUE(eventually([&] { return findColour(grabScreen(), kRed).pixels >= 400; }, 30s)) << errors(first);
    ASSERT_TRUE(eventually([&] { return token().size() == 43; })) << errors(first);
    const std::string before = groups();
    // Arrange ▸ Lay Out By ▸ Type, through the menu bar's keys: Alt, five menus
    // to the right, then up from the menu's first item past its last two.
    ASSERT_TRUE(xdotool("mousemove 800 500"));
    ASSERT_TRUE(xdotool("key alt"));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(xdotool("key --delay 80 Right Right Right Right Right Down Up Up Up Right Return"));
    std::string laidOut;
    ASSERT_TRUE(eventually([&] {
        laidOut = groups();
        return laidOut != before && laidOut.find("Images") != std::string::npos;
    })) << laidOut;
    std::this_thread::sleep_for(1s);  // the layout's animation ends
    const QImage laidOutScreen = grabScreen();
    saveScreenshot(laidOutScreen, "laid-out-by-type");
    keepScreenshot(laidOutScreen, TESSELWICK_FIRST_HOUR_SCREENSHOTS_DIR, "board-laid-out-by-type");
    const ColourPatch redBefore = findColour(laidOutScreen, kRed);
    // With no window manager, nothing gives the window its focus back when the menu closes.
    ASSERT_TRUE(xdotool("search --onlyvisible --name '^Pictures$' windowfocus --sync"));
    ASSERT_TRUE(xdotool("key ctrl+q"));
    EXPECT_EQ(finish(first), 0) << errors(first);
    const std::vector<std::string> storedRegions = regions();
    const Camera storedCamera = cameraOf();
    EXPECT_FALSE(storedRegions.empty());
    // Every card left the Inbox, so the same edit took the Inbox away.
    for (const std::string& region : storedRegions) EXPECT_NE(region.rfind("Inbox ", 0), 0u) << region;

    QProcess& second = start();
    ASSERT_TRUE(eventually([&] { return findColour(grabScreen(), kRed).pixels >= 400; }, 30s)) << errors(second);
    std::this_thread::sleep_for(1s);
    const QImage screen = grabScreen();
    saveScreenshot(screen, "laid-out-by-type-after-restart");
    const ColourPatch redAfter = findColour(screen, kRed);
    EXPECT_EQ(groups(), laidOut);
    EXPECT_NEAR(redAfter.bounds.x(), redBefore.bounds.x(), 2);
    EXPECT_NEAR(redAfter.bounds.y(), redBefore.bounds.y(), 2);
    EXPECT_NEAR(redAfter.bounds.width(), redBefore.bounds.width(), 2);
    ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
    EXPECT_EQ(finish(second), 0);
    EXPECT_EQ(regions(), storedRegions);
    EXPECT_EQ(cameraOf(), storedCamera);
}

// A turning ball costs its own frames, not a repaint of the whole window.
TEST_F(AppWindowTest, ATurningBallOnAStillBoardCostsLittle) {
    seedBoard(ballOfCards(folder / "Ball", 12));
    QProcess& app = start();
    const auto pid = static_cast<pid_t>(app.processId());
    ASSERT_TRUE(eventually([&] { return findColour(grabScreen(), kRed).pixels >= 400; }, 30s)) << errors(app);
    // Thumbnails, contents and the first save settle first: three quiet seconds,
    // which a window repainted whole each frame never has (the bound below
    // then fails).
    quietens(pid, 0.1, 30s, 3);
    const QImage before = grabScreen();
    std::this_thread::sleep_for(300ms);
    const QImage after = grabScreen();
    saveScreenshot(after, "turning-ball");
    ASSERT_NE(before, after) << "no ball turns on screen";

    const double start = cpuSeconds(pid);
    std::this_thread::sleep_for(5s);
    const double used = cpuSeconds(pid) - start;
    RecordProperty("cpuSecondsIn5s", std::to_string(used));
    EXPECT_LT(used, 0.5) << "CPU seconds over 5 s with one turning ball";
    ::kill(pid, SIGTERM);
    EXPECT_EQ(finish(app), 0);
}

}  // namespace
}  // namespace tesselwick::testing

int main(int argc, char** argv) {
    const auto display = tesselwick::testing::VirtualDisplay::forTestProgram(argc, argv, 1600, 1000);
    tesselwick::testing::virtualDisplay = display.get();
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
