// The main window comes back on the screens there are now: whole on one of
// them, at the size and maximized state it was kept with.
#include <gtest/gtest.h>

#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QScreen>
#include <QWidget>
#include <ostream>

#include "Core/Persistence/TemporaryFolder.h"
#include "Platform/Defaults.h"
#include "Views/WindowFit.h"
#include "Views/WindowPlacement.h"

static void PrintTo(const QRect& r, std::ostream* out) {
    *out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace tesselwick {

// gtest prints a Rect through this when an expectation fails; it has to be in the namespace of
// Rect to be found by argument lookup.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.origin.x << "," << r.origin.y << " " << r.size.width << "x" << r.size.height;
}

namespace testing {
namespace {

// A window manager's frame: a title bar and one-pixel borders.
constexpr double kTitle = 25;
// The borders count on the left, right and bottom edges; the top edge has the title bar alone. A
// frame is therefore 2 wider and 26 taller than its inside.
constexpr double kBorder = 1;

// A window kept unmaximized with this inside.
WindowFit::Kept keptAt(Rect inside) {
    // An inside of 200,150 1000x700 gives a frame of 199,125 1002x726.
    const Rect frame(inside.minX() - kBorder, inside.minY() - kTitle, inside.width() + 2 * kBorder,
                     inside.height() + kTitle + kBorder);
    // Not maximized, the inside and the normal rectangle are the same, so the borders can be read
    // from either one against the frame.
    return {frame, inside, inside, false};
}

// A window kept maximized over `screen`, with a title bar and no borders,
// that comes back to `normal`.
WindowFit::Kept keptMaximized(Rect screen, Rect normal) {
    // The title bar takes its 25 from the top of the screen: 0,0 3200x1000 leaves an inside of
    // 0,25 3200x975. The frame is the whole screen, so the borders at the sides and the bottom
    // come out as 0.
    const Rect inside(screen.minX(), screen.minY() + kTitle, screen.width(), screen.height() - kTitle);
    return {screen, inside, normal, true};
}

// One row of the table: what was kept, the screens there are now, and the placement expected from
// them. `normal` is the inside of the unmaximized window, without its frame, so expected positions
// lie 1 right of and 25 below the frame's corner.
struct Case {
    const char* name;
    WindowFit::Kept kept;
    std::vector<Rect> screens;  // the primary first
    Rect normal;
    bool maximized;
};

TEST(WindowFit, TheFrameComesBackWholeOnTheScreenHoldingMostOfIt) {
    const Rect wide(0, 0, 1600, 1000);
    // Lifted: the inside 100,480 1000x674 has a frame from 455 to 1155; on a screen 800 high the
    // frame's top goes to 100 and the inside to 125. Across two screens: the frame spans 1800 to
    // 2802, 120 of it on the first and 882 on the second, so it moves to 1920 and the inside to
    // 1921. Centred: a 1002x700 frame on 1600x1000 starts at 299,150, so the inside starts at
    // 300,175.
    const Case cases[] = {
        {"on its screen it stays", keptAt({200, 150, 1000, 700}), {wide}, {200, 150, 1000, 700}, false},
        {"a lower screen lifts it", keptAt({100, 480, 1000, 674}), {{0, 0, 1600, 800}}, {100, 125, 1000, 674}, false},
        {"taller than the screen, it shrinks to it", keptAt({100, 200, 1000, 1100}), {{0, 0, 1600, 800}},
         {100, 25, 1000, 774}, false},
        {"off a narrower screen, centred at its size", keptAt({2201, 175, 1000, 674}), {wide},
         {300, 175, 1000, 674}, false},
        {"wider than the screen, it shrinks to it", keptAt({101, 100, 3000, 800}), {wide}, {1, 100, 1598, 800}, false},
        {"maximized on a wider screen, maximized again at its size", keptMaximized({0, 0, 3200, 1000}, {2201, 175, 1000, 674}),
         {wide}, {300, 175, 1000, 674}, true},
        {"maximized on the second screen, it stays there",
         keptMaximized({1920, 0, 1600, 900}, {2100, 200, 1000, 600}), {{0, 0, 1920, 1080}, {1920, 0, 1600, 900}},
         {2100, 200, 1000, 600}, true},
        {"across two screens, onto the one holding most", keptAt({1801, 125, 1000, 674}),
         {{0, 0, 1920, 1080}, {1920, 0, 1600, 900}}, {1921, 125, 1000, 674}, false},
        {"on a screen gone, centred on the primary", keptAt({2401, 125, 1000, 674}), {{0, 0, 1920, 1080}},
         {460, 215, 1000, 674}, false},
        {"on no screen, centred on the primary listed first", keptAt({5001, 125, 1000, 674}),
         {{1920, 0, 1600, 900}, {0, 0, 1920, 1080}}, {2220, 125, 1000, 674}, false},
        {"under a panel's strip, moved below it", keptAt({100, 10, 1000, 674}), {{0, 30, 1600, 770}},
         {100, 55, 1000, 674}, false},
        {"above and left of the screen, moved into it", keptAt({-300, -200, 1000, 674}), {wide}, {1, 25, 1000, 674},
         false},
        {"with no screens, where it was", keptAt({2201, 175, 1000, 674}), {}, {2201, 175, 1000, 674}, false},
    };
    for (const Case& each : cases) {
        // The rows share the two expectations below, so the row's name is what tells a failure
        // apart.
        SCOPED_TRACE(each.name);
        const WindowFit::Placement placement = WindowFit::place(each.kept, each.screens);
        EXPECT_EQ(placement.normal, each.normal);
        EXPECT_EQ(placement.maximized, each.maximized);
    }
}

// Qt's geometry bytes as QWidget::saveGeometry writes them (version 3.0).
QByteArray qtGeometry(QRect frame, QRect normal, bool maximized, int screenWidth, QRect inside) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The stream version fixes how the rectangles are encoded, whatever Qt the test is built with.
    // Qt reads the fields back by position, so their order and integer widths are part of the
    // format.
    stream.setVersion(QDataStream::Qt_4_0);
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << normal << qint32(0) << quint8(maximized)
           << quint8(0) << qint32(screenWidth) << inside;
    return bytes;
}

// Defaults in a folder of their own for each test, and the screen the tests really run on:
// expected positions are worked out from it, not written as fixed numbers.
class WindowPlacementTest : public ::testing::Test {
protected:
    // Declared before the defaults, whose path is made from it: members are initialized in the
    // order they are declared.
    TemporaryFolder folder;
    Defaults defaults{folder.file("defaults.json")};
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    // Puts bytes where restore() looks for them, without going through WindowPlacement::keep. The
    // bytes contain zeros, and toStdString() copies by length, so they are not cut at the first
    // one.
    void keep(const QByteArray& bytes) { defaults.set(WindowPlacement::kKey, Defaults::Data{bytes.toStdString()}); }
};

// Qt refuses bytes kept on a screen of another width; the size and the
// maximized state come back all the same, centred.
TEST_F(WindowPlacementTest, BytesKeptOnAWiderScreenBringBackTheSizeAndMaximizedState) {
    const QRect wider(0, 0, screen.width() * 2, screen.height());
    // On a screen starting at x 0 this lies wholly past the right edge, so no part of the kept
    // window can be seen and it has to be centred.
    const QRect normal(screen.width() + 101, 60, 400, 300);
    for (const bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximized" : "not maximized");
        // Unmaximized, the frame is 402x326 around an inside of 400x300. Maximized, it is the
        // wider screen itself, with only the title bar taken off for the inside.
        const QRect frame = maximized ? wider : normal.adjusted(-1, -25, 1, 1);
        const QRect inside = maximized ? wider.adjusted(0, 25, 0, 0) : normal;
        keep(qtGeometry(frame, normal, maximized, wider.width(), inside));
        // A widget of its own tries Qt's restore, so that the attempt cannot have changed the
        // window tested below.
        QWidget refused;
        ASSERT_FALSE(refused.restoreGeometry(qtGeometry(frame, normal, maximized, wider.width(), inside)))
            << "Qt took these bytes: the case no longer shows what it stands for";

        QWidget window;
        ASSERT_TRUE(WindowPlacement::restore(window, defaults));
        EXPECT_EQ(window.isMaximized(), maximized);
        // The frame's borders are those kept: centred, then the inside within.
        const QMargins borders = maximized ? QMargins(0, 25, 0, 0) : QMargins(1, 25, 1, 1);
        const QSize frameSize = normal.size().grownBy(borders);
        // On a 1920x1080 screen at 0,0 the unmaximized frame starts at (1920 - 402) / 2 = 759 and
        // (1080 - 326) / 2 = 377, and the inside at 760,402.
        const QPoint frameAt(screen.x() + (screen.width() - frameSize.width()) / 2,
                             screen.y() + (screen.height() - frameSize.height()) / 2);
        EXPECT_EQ(window.normalGeometry(), QRect(frameAt + QPoint(borders.left(), borders.top()), normal.size()));
    }
}

// Qt takes bytes kept on a taller screen and leaves the frame below this one.
TEST_F(WindowPlacementTest, AFrameKeptLowOnATallerScreenComesBackWholeOnThisOne) {
    // QRect::bottom() is the last row inside, so this starts 251 above the screen's end. With 300
    // of height and the border below, the frame reaches 50 past the end.
    const QRect inside(screen.x() + 100, screen.bottom() - 250, 400, 300);
    // The screen width written is this screen's own, so a changed width gives Qt no reason to
    // refuse the bytes.
    keep(qtGeometry(inside.adjusted(-1, -25, 1, 1), inside, false, screen.width(), inside));
    QWidget window;
    ASSERT_TRUE(WindowPlacement::restore(window, defaults));
    EXPECT_FALSE(window.isMaximized());
    // Lifted by those 50: 301 is the height of 300 and the bottom border. The x is unchanged,
    // since the frame already fits across.
    EXPECT_EQ(window.normalGeometry(), QRect(inside.x(), screen.y() + screen.height() - 301, 400, 300));
}

TEST_F(WindowPlacementTest, WhatQtKeepsComesBackAndAnythingElseIsLeftAlone) {
    QWidget kept;
    kept.setGeometry(screen.x() + 40, screen.y() + 50, 300, 200);
    WindowPlacement::keep(kept, defaults);
    QWidget window;
    ASSERT_TRUE(WindowPlacement::restore(window, defaults));
    EXPECT_EQ(window.geometry(), kept.geometry());

    // Neither text nor a record cut short is geometry. Twenty bytes hold the 8 of the header and
    // 12 of the 16 of the first rectangle, so the reading ends inside the frame.
    for (const QByteArray& bytes : {QByteArray("not geometry"), qtGeometry({}, {}, false, 0, {}).left(20)}) {
        keep(bytes);
        QWidget untouched;
        const QRect before = untouched.geometry();
        EXPECT_FALSE(WindowPlacement::restore(untouched, defaults));
        EXPECT_EQ(untouched.geometry(), before);
    }
}

}  // namespace
}  // namespace testing
}  // namespace tesselwick
