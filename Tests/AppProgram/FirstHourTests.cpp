// The first hour of a new user with the built program on a virtual X
// server: a first folder with subfolders, the guide's first steps, the bars
// at the board's bottom while the guide shows, and the AI apps' setup.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "AppProgram/ScreenProbe.h"
#include "AppProgram/WindowProgramFixture.h"
#include "Support/Screenshots.h"

namespace tesselwick::testing {
namespace {

using namespace std::chrono_literals;

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kWarning(255, 149, 0);
const QColor kProminent(110, 194, 245);  // a prominent button's fill

// The longest run of dark pixels in a row of `area`, as a rectangle one pixel high.
QRect darkestRun(const QImage& image, int y, int left, int right) {
    QRect best;
    int start = -1;
    for (int x = left; x <= right + 1; ++x) {
        const bool dark = x <= right && qGray(image.pixel(x, y)) < 50;
        if (dark && start < 0) start = x;
        if (!dark && start >= 0) {
            if (x - start > best.width()) best = QRect(start, y, x - start, 1);
            start = -1;
        }
    }
    return best;
}

// The lowest dark pill in `area`: the guide's action button above the zoom
// control, filled with the text colour.
QRect lowestPill(const QImage& image, QRect area) {
    area &= image.rect();
    QRect pill;
    for (int y = area.bottom(); y >= area.top(); --y) {
        const QRect run = darkestRun(image, y, area.left(), area.right());
        if (run.width() >= 40) {
            pill |= run;
        } else if (!pill.isNull()) {
            break;
        }
    }
    return pill;
}

// Where a red picture shows, also under the guide's tinting glow.
ColourPatch reddish(const QImage& image) {
    ColourPatch patch;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() - std::max(pixel.green(), pixel.blue()) < 80) continue;
            ++patch.pixels;
            patch.bounds |= QRect(x, y, 1, 1);
        }
    return patch;
}

class FirstHourTest : public WindowProgramFixture {
protected:
    std::filesystem::path folder = home.path() / "Projects";
    unsigned long window = 0;
    QRect frame;  // the main window on the screen

    void SetUp() override {
        WindowProgramFixture::SetUp();
        if (IsSkipped()) return;
        // One file at the top, the rest in subfolders, as a first folder often is.
        std::filesystem::create_directories(folder / "Notes");
        std::filesystem::create_directories(folder / "Photos" / "Old");
        std::ofstream(folder / "README.txt") << "What this project is.\n";
        std::ofstream(folder / "Notes" / "monday.txt") << "Monday's notes.\n";
        std::ofstream(folder / "Notes" / "tuesday.md") << "# Tuesday\n";
        for (auto [name, colour] : {std::pair("red.png", kRed), std::pair("blue.png", kBlue)}) {
            QImage image(480, 360, QImage::Format_RGB32);
            image.fill(colour);
            ASSERT_TRUE(image.save(QString::fromStdString((folder / "Photos" / name).string())));
        }
        std::ofstream(folder / "Photos" / "Old" / "list.txt") << "old\n";
    }

    void shoot(const std::string& name) {
        keepScreenshot(grabScreen(), TESSELWICK_FIRST_HOUR_SCREENSHOTS_DIR, QString::fromStdString(name));
    }
    static bool click(QPoint at, int button = 1) {
        return xdotool("mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click " +
                       std::to_string(button));
    }
    bool focusWindow() const { return xdotool("windowfocus --sync " + std::to_string(window)); }

    // The guide's steps done so far, as the app stored them.
    std::string guideRecord() const {
        return Defaults(defaultsPath()).data("welcomeGuide").value_or("");
    }
    // The regions the store holds for the board, by title.
    std::vector<std::string> storedGroups() const {
        std::vector<std::string> titles;
        try {
            auto boards = store();
            for (const BoardRecord& board : boards->boards())
                for (const CanvasItem& item : boards->items(board.id))
                    if (item.kind == ItemKind::region) titles.push_back(item.text.value_or(""));
        } catch (const std::exception&) {
        }
        std::sort(titles.begin(), titles.end());
        return titles;
    }
    // The corner where the guide card and the zoom control stand.
    QRect corner() const { return QRect(frame.right() - 360, frame.bottom() - 260, 360, 260); }
    // The guide's action button once the card has come to rest; null while none shows.
    QRect guideAction() const {
        const QRect first = lowestPill(grabScreen(), corner());
        std::this_thread::sleep_for(300ms);
        const QRect second = lowestPill(grabScreen(), corner());
        return first == second ? second : QRect();
    }
};

TEST_F(FirstHourTest, AFirstFolderWithSubfoldersIsArrangedAndTheBoardsBottomTakesEveryClickWhileTheGuideShows) {
    const std::uint16_t port = freePort();
    enableMCP(port);
    QProcess& app = start();
    ASSERT_TRUE(eventually([&] { return (window = windowNamed("My Files")) != 0; }, 30s)) << errors(app);
    // Narrow enough that the organize bar's right end lies under the guide's corner.
    ASSERT_TRUE(xdotool("windowsize --sync " + std::to_string(window) + " 1100 860"));
    ASSERT_TRUE(eventually([&] { return (frame = windowRect(window)).width() == 1100; }));
    ASSERT_TRUE(eventually([&] { return guideAction().width() >= 60; }, 20s)) << "the guide's Add Folder";
    shoot("01-first-start");

    // Add Folder: the chooser takes a typed path.
    ASSERT_TRUE(click(guideAction().center()));
    unsigned long chooser = 0;
    ASSERT_TRUE(eventually([&] {
        chooser = std::strtoul(output("xdotool search --onlyvisible --name '^Choose folders' | head -n1").c_str(),
                               nullptr, 10);
        return chooser != 0;
    })) << errors(app);
    ASSERT_TRUE(xdotool("type --delay 10 '" + folder.string() + "'"));
    ASSERT_TRUE(xdotool("key Return"));
    ASSERT_TRUE(eventually([&] { return output("xdotool search --onlyvisible --name '^Choose folders'").empty(); }));
    ASSERT_TRUE(eventually([&] { return storedGroups() == std::vector<std::string>{"Projects"}; })) << errors(app);
    std::this_thread::sleep_for(1s);
    shoot("02-folder-added");

    // Include Subfolders, from the folder's menu in the sidebar: its files come in through the Inbox.
    ASSERT_TRUE(focusWindow());
    ASSERT_TRUE(click(frame.topLeft() + QPoint(64, 254), 3));  // the folder's row
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(xdotool("key Down Return"));
    const std::string session = sessionHeader(post(port, token(), kInitialize));
    const auto groups = [&] { return post(port, token(), call("list_groups", "{}"), session); };
    std::string listed;
    // The board's own answer, its JSON inside the tool's text.
    const std::string inbox = R"(inbox\":{\"files\")";
    ASSERT_TRUE(eventually([&] { return (listed = groups()).find(inbox) != std::string::npos; }, 30s))
        << listed << errors(app);
    std::this_thread::sleep_for(1s);
    shoot("03-subfolders-in-the-inbox");

    // The guide's Arrange arranges every card, the Inbox's too, and the guide moves on.
    const std::string before = guideRecord();
    ASSERT_EQ(before.find("arrange"), std::string::npos);
    ASSERT_TRUE(click(guideAction().center()));
    ASSERT_TRUE(eventually([&] { return guideRecord().find("arrange") != std::string::npos; }))
        << "the step was not recorded\n" << errors(app);
    std::this_thread::sleep_for(1500ms);
    shoot("04-arranged");
    listed = groups();
    EXPECT_NE(listed.find("Images"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Text"), std::string::npos) << listed;
    EXPECT_EQ(listed.find(inbox), std::string::npos) << "the Inbox's files stayed behind\n" << listed;
    const QImage shown = grabScreen();
    EXPECT_GE(findColour(shown, kRed).pixels, 400) << "the pictures from the subfolder";
    EXPECT_GE(findColour(shown, kBlue).pixels, 400);

    // Keep Layout, clicked at its right end under the guide's corner, keeps
    // the layout: the held saves go out.
    const QImage arranged = grabScreen();
    const QRect zoom = QRect(frame.right() - 14 - 130, frame.bottom() - 14 - 30, 130, 30);
    // The bar's prominent button, Keep Layout, on the zoom control's row.
    const QRect barRow(frame.left() + 200, zoom.top() - 10, zoom.left() - frame.left() - 210, zoom.height() + 20);
    const ColourPatch keep = findColour(arranged.copy(barRow), kProminent, 20);
    const QPoint keepEnd = barRow.topLeft() + QPoint(keep.bounds.right(), keep.bounds.center().y());
    ASSERT_GE(keep.pixels, 200) << "no Keep Layout button";
    ASSERT_GT(keepEnd.x(), frame.right() - 14 - 340) << "Keep Layout's right end is not under the guide's corner";
    const auto keptImages = [&] {
        const auto stored = storedGroups();
        return std::find(stored.begin(), stored.end(), "Images") != stored.end();
    };
    EXPECT_FALSE(keptImages()) << "a preview saves nothing";
    ASSERT_TRUE(click(keepEnd - QPoint(3, 0)));
    EXPECT_TRUE(eventually(keptImages, 10s)) << "Keep Layout did not keep the layout";
    std::this_thread::sleep_for(800ms);
    shoot("05-layout-kept");

    // A card left of the zoom control: the window is made just so small
    // that the control stands right of a picture's card; a click selects
    // it, and Space previews it.
    ASSERT_TRUE(focusWindow());
    ColourPatch red;
    QRect leftOfZoom;
    for (int attempt = 0; attempt < 3 && red.pixels < 200; ++attempt) {
        const QRect board(frame.left() + 210, frame.top() + 50, frame.width() - 210, frame.height() - 50);
        const ColourPatch picture = reddish(grabScreen().copy(board));
        if (picture.pixels < 200) break;  // the picture's card is off the board
        const QRect card = picture.bounds.translated(board.topLeft());
        const int right = card.left() + 344 + 40, bottom = card.center().y() + 29;
        ASSERT_TRUE(xdotool("windowsize --sync " + std::to_string(window) + " " + std::to_string(right - frame.left()) +
                            " " + std::to_string(bottom - frame.top())));
        std::this_thread::sleep_for(800ms);
        frame = windowRect(window);
        leftOfZoom = QRect(frame.right() - 14 - 330, frame.bottom() - 14 - 30, 150, 30);
        // The guide's glow tints the corner.
        red = reddish(grabScreen().copy(leftOfZoom));
    }
    shoot("06-card-left-of-the-zoom-control");
    ASSERT_GE(red.pixels, 200) << "no card left of the zoom control";
    ASSERT_TRUE(click(leftOfZoom.topLeft() + red.bounds.center()));
    ASSERT_TRUE(xdotool("key space"));
    EXPECT_TRUE(eventually([&] { return windowNamed("red.png") != 0; }, 10s)) << "the card was not selected";
    std::this_thread::sleep_for(500ms);
    shoot("07-its-preview");
    xdotool("key Escape");
    ASSERT_TRUE(eventually([&] { return windowNamed("red.png") == 0; }, 10s));

    // A failure's OK at the organize bar's right end: every card in a group
    // of the user's own leaves nothing to lay out.
    // Wide enough again that OK stands left of the zoom control, under the guide's corner.
    ASSERT_TRUE(xdotool("windowsize --sync " + std::to_string(window) + " 1360 860"));
    ASSERT_TRUE(eventually([&] { return (frame = windowRect(window)).width() == 1360; }));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(focusWindow());
    ASSERT_TRUE(click(QPoint(frame.left() + 260, frame.top() + 160)));  // the board, away from the cards
    ASSERT_TRUE(xdotool("key ctrl+a ctrl+g"));
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(xdotool("key alt"));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(xdotool("key --delay 80 Right Right Right Right Right Down Up Up Up Right Return"));
    const QRect bottomBand(frame.left() + 200, frame.bottom() - 14 - 30 - 40, frame.width() - 200, 100);
    QRect warning;
    ASSERT_TRUE(eventually([&] {
        warning = findColour(grabScreen().copy(bottomBand), kWarning).bounds.translated(bottomBand.topLeft());
        return warning.width() >= 8;
    }, 10s)) << "no failure at the board's bottom";
    std::this_thread::sleep_for(800ms);
    shoot("08-nothing-to-lay-out");
    // The bar stands centred on the board: its right end mirrors its left,
    // 16 before the symbol; OK is the last thing in it.
    const int boardLeft = frame.left() + 204, barLeft = warning.left() - 16;
    const QPoint okEnd(boardLeft + frame.right() - barLeft - 16 - 8, warning.center().y());
    ASSERT_GT(okEnd.x(), frame.right() - 14 - 340) << "OK is not under the guide's corner";
    ASSERT_LT(okEnd.x(), frame.right() - 14 - 160) << "OK is under the zoom control";
    ASSERT_TRUE(focusWindow());
    ASSERT_TRUE(click(okEnd));
    EXPECT_TRUE(eventually([&] { return findColour(grabScreen().copy(bottomBand), kWarning).pixels == 0; }, 5s))
        << "OK did not take the failure away";
    shoot("09-failure-acknowledged");

    // The port changes in AI Apps; the copied setup names the new one at once.
    ASSERT_TRUE(focusWindow());
    ASSERT_TRUE(xdotool("key ctrl+comma"));
    unsigned long settings = 0;
    ASSERT_TRUE(eventually([&] { return (settings = windowNamed("Tesselwick Settings")) != 0; }));
    const QRect settingsFrame = windowRect(settings);
    ASSERT_TRUE(click(settingsFrame.topLeft() + QPoint(195, 14)));  // the AI Apps tab
    std::this_thread::sleep_for(800ms);
    const std::uint16_t newPort = freePort();
    // Copy, then the port field after it.
    ASSERT_TRUE(click(settingsFrame.topLeft() + QPoint(456, 301)));
    ASSERT_TRUE(xdotool("key Tab ctrl+a"));
    ASSERT_TRUE(xdotool("type " + std::to_string(newPort)));
    ASSERT_TRUE(xdotool("key Return"));
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(click(settingsFrame.topLeft() + QPoint(456, 301)));  // Copy
    QString copied;
    EXPECT_TRUE(eventually([&] {
        copied = QGuiApplication::clipboard()->text();
        return copied.contains(":" + QString::number(newPort) + "/");
    }, 10s)) << copied.toStdString();
    EXPECT_FALSE(copied.contains(":" + QString::number(port) + "/"));
    shoot("10-setup-names-the-new-port");

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    EXPECT_EQ(finish(app), 0);
}

}  // namespace
}  // namespace tesselwick::testing
