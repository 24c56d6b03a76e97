// The built program's Shelf on a virtual X server: a group of pictures
// opened as a grid and scrolled with the wheel, read from the screen.
#include <QImage>
#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#include "AppProgram/AppWindowFixture.h"

namespace tesselwick::testing {
namespace {

using namespace std::chrono_literals;

int distance(QRgb a, QColor b) {
    return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue());
}

// A stretch of one scan line down a grid column: one picture's colour, or
// none (-1) for the names, the gaps and the fade.
struct Stretch {
    int picture;
    int from, to;  // screen rows, both included
};

class ShelfScrollTest : public WindowProgramFixture {
protected:
    static constexpr int kPictures = 30;
    static constexpr int kTolerance = 30;     // summed over the three channels
    static constexpr int kPadding = 10;       // the Shelf's content inset
    static constexpr int kTopBar = 30 + 10;   // the back bar and the gap under it
    static constexpr int kFade = 24 + 3;      // the fade's 24 points, and a little
    static constexpr int kThumbnail = 96;
    std::filesystem::path folder = home.path() / "Pictures";
    std::vector<QColor> colours;

    void SetUp() override {
        WindowProgramFixture::SetUp();
        if (IsSkipped()) return;
        for (int n = 0; n < kPictures; ++n) colours.push_back(QColor::fromHsv(12 * n, 255, 235));
        seedBoard();
    }

    // A board over `folder` whose one group holds the 30 pictures, six to a
    // row in their order. Notes written after them, outside the group, are
    // the folder's newest files, so only the group's row shows pictures.
    void seedBoard() {
        std::filesystem::create_directories(folder);
        CanvasItem group = CanvasItem::region("Colours", Rect(0, 0, 1400, 1300), std::nullopt);
        std::vector<CanvasItem> items{group};
        for (int n = 0; n < kPictures; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "colour-%02d.png", n);
            writeSolidImage(folder / name, colours[n]);
            CanvasItem card = CanvasItem::file((folder / name).string(), Point(20 + 230 * (n % 6), 60 + 240 * (n / 6)),
                                               CanvasItem::fileCardSize);
            card.parentID = group.id;
            items.push_back(card);
        }
        std::this_thread::sleep_for(50ms);
        for (int n = 0; n < 3; ++n) {
            const auto path = folder / ("note-" + std::to_string(n) + ".txt");
            std::ofstream(path) << "note " << n << "\n";
            std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() + 1h);
            items.push_back(CanvasItem::file(path.string(), Point(1500, 60 + 240 * n), CanvasItem::fileCardSize));
        }
        seedBoardOver(folder, "Pictures", items);
    }

    // The picture whose colour the pixel shows; -1 for none.
    int pictureAt(QRgb pixel) const {
        for (int n = 0; n < kPictures; ++n)
            if (distance(pixel, colours[n]) <= kTolerance) return n;
        return -1;
    }

    // The Shelf's window: the app's one visible window as wide as the Shelf.
    static QRect shelfRect(qint64 app) {
        std::istringstream ids(output("xdotool search --onlyvisible --pid " + std::to_string(app)));
        for (unsigned long id; ids >> id;) {
            const QRect rect = windowRect(id);
            if (rect.width() == 272) return rect;
        }
        return {};
    }

    std::vector<Stretch> stretchesDown(const QImage& screen, int x, int from, int to) const {
        std::vector<Stretch> stretches;
        for (int y = from; y <= to; ++y) {
            const int picture = pictureAt(screen.pixel(x, y));
            if (stretches.empty() || stretches.back().picture != picture) stretches.push_back(Stretch{picture, y, y});
            stretches.back().to = y;
        }
        return stretches;
    }

    // Down each column of the grid, between the fades of the edges that may
    // be cut: the pictures of that column in their order, each in its own
    // colour and whole (a run the fade does not cut is the thumbnail's full
    // height), with nothing but a name's gap between them. Empty when so.
    std::string columnFaults(const QImage& screen, const QRect& grid, const std::array<int, 2>& columns,
                             bool topCut) const {
        std::ostringstream faults;
        const int from = grid.top() + (topCut ? kFade : 0);
        const int to = grid.bottom() - kFade;
        for (int column = 0; column < 2; ++column) {
            for (const int dx : {-30, 0, 30}) {
                const int x = columns[column] + dx;
                const std::vector<Stretch> line = stretchesDown(screen, x, from, to);
                int previous = -1, pictures = 0;
                for (const Stretch& stretch : line) {
                    const bool inside = stretch.from > from && stretch.to < to;
                    const int length = stretch.to - stretch.from + 1;
                    std::ostringstream where;
                    where << "x " << x << ", y " << stretch.from << "-" << stretch.to << ": ";
                    if (stretch.picture < 0) {
                        if (inside && length > 40) faults << where.str() << "no picture over " << length << " rows\n";
                        continue;
                    }
                    ++pictures;
                    if (stretch.picture % 2 != column)
                        faults << where.str() << "picture " << stretch.picture << " in column " << column << "\n";
                    if (previous >= 0 && stretch.picture != previous + 2)
                        faults << where.str() << "picture " << stretch.picture << " after " << previous << "\n";
                    if (inside && length < kThumbnail - 6)
                        faults << where.str() << "picture " << stretch.picture << " only " << length << " rows\n";
                    previous = stretch.picture;
                }
                if (pictures == 0) faults << "x " << x << ": no picture in its colours\n";
            }
        }
        return faults.str();
    }
};

// Every tile clear of the fade shows its own picture's colours in the
// freshly opened grid, after each notch of the wheel down to the last row,
// and after each notch back up to the first.
TEST_F(ShelfScrollTest, AGroupOfThirtyPicturesKeepsItsColoursWhileTheWheelScrollsDownAndBackUp) {
    QProcess& app = start();
    ASSERT_TRUE(eventually([&] { return socketServes() && windowNamed("Pictures") != 0; }, 30s)) << errors(app);
    // The Shelf comes up beside the pointer, at the screen's right edge.
    ASSERT_TRUE(xdotool("mousemove 800 500"));
    EXPECT_EQ(finish(start({"tesselwick://shelf/show"})), 0);
    QRect shelf;
    ASSERT_TRUE(eventually([&] { return !(shelf = shelfRect(app.processId())).isEmpty(); })) << errors(app);

    // The group's row, the list's last, is the only one with pictures.
    QImage screen;
    int rowY = -1;
    const bool listed = eventually(
        [&] {
            screen = grabScreen();
            rowY = -1;
            for (int y = shelf.top(); y <= shelf.bottom(); ++y)
                for (int x = shelf.left(); x < shelf.left() + 70; ++x)
                    if (pictureAt(screen.pixel(x, y)) >= 0) rowY = y;
            return rowY >= 0;
        },
        30s);
    saveScreenshot(screen.copy(shelf), "shelf-list");
    ASSERT_TRUE(listed) << "no group row with pictures\n" << errors(app);
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(shelf.center().x()) + " " + std::to_string(rowY - 6) +
                        " click 1"));

    // The grid's top row: the first picture at the left, the second beside it.
    const QRect area = shelf.adjusted(kPadding, kPadding + kTopBar, -kPadding, -kPadding);
    ColourPatch first, second;
    const bool opened = eventually(
        [&] {
            screen = grabScreen().copy(area);
            first = findColour(screen, colours[0], kTolerance);
            second = findColour(screen, colours[1], kTolerance);
            return first.bounds.height() >= kThumbnail - 4 && second.bounds.height() >= kThumbnail - 4 &&
                   findColour(screen, colours[2], kTolerance).pixels > 0;
        },
        30s);
    saveScreenshot(grabScreen().copy(shelf), "shelf-grid-opened");
    ASSERT_TRUE(opened) << "first picture " << first.pixels << " pixels, second " << second.pixels << "\n"
                        << errors(app);
    const QRect grid(area.left(), area.top() + first.bounds.top() - 1, area.width(),
                     area.bottom() - (area.top() + first.bounds.top() - 1) + 1);
    const std::array<int, 2> columns{area.left() + first.bounds.center().x(),
                                     area.left() + second.bounds.center().x()};
    // The columns' faults once the pictures have come, or as they stand after a while.
    const auto faults = [&](bool topCut) {
        std::string found;
        eventually(
            [&] {
                screen = grabScreen();
                found = columnFaults(screen, grid, columns, topCut);
                return found.empty();
            },
            3s);
        return found;
    };
    // One notch of the wheel; whether the grid moved.
    const auto notch = [&](int button) {
        const QImage before = grabScreen().copy(grid);
        EXPECT_TRUE(xdotool("click " + std::to_string(button)));
        std::this_thread::sleep_for(150ms);
        return grabScreen().copy(grid) != before;
    };
    std::this_thread::sleep_for(500ms);  // the spring of the opening
    EXPECT_EQ(faults(false), "") << "freshly opened";

    ASSERT_TRUE(xdotool("mousemove " + std::to_string(grid.center().x()) + " " + std::to_string(grid.center().y())));
    int down = 0;
    for (; down < 60 && notch(5); ++down) {
        EXPECT_EQ(faults(true), "") << "notch " << down + 1 << " down";
        if (down == 3) saveScreenshot(screen.copy(shelf), "shelf-grid-scrolled");
    }
    EXPECT_GE(down, 8) << "the wheel scrolled through the rows";
    EXPECT_GE(findColour(screen.copy(grid), colours[kPictures - 1], kTolerance).bounds.height(), kThumbnail - 4)
        << "the last picture in full";
    int up = 0;
    for (; up < 60 && notch(4); ++up) EXPECT_EQ(faults(true), "") << "notch " << up + 1 << " up";
    EXPECT_NEAR(up, down, 1) << "as many notches back";
    EXPECT_EQ(faults(false), "") << "back at the top";
    saveScreenshot(screen.copy(shelf), "shelf-grid-back-at-top");
    // Where it was, give or take its outline, which the pointer's hover darkens.
    const QRect firstAgain = findColour(screen.copy(area), colours[0], kTolerance).bounds;
    EXPECT_NEAR(firstAgain.top(), first.bounds.top(), 1);
    EXPECT_NEAR(firstAgain.bottom(), first.bounds.bottom(), 1);

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    EXPECT_EQ(finish(app), 0);
}

}  // namespace
}  // namespace tesselwick::testing
