#pragma once

#include <sys/types.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <chrono>
#include <set>
#include <string>

namespace tesselwick::testing {

// Where a colour shows on a screenshot: how many pixels lie near it, and
// the rectangle that holds them.
struct ColourPatch {
    int pixels = 0;
    QRect bounds;
};

// The whole X screen as the user sees it.
QImage grabScreen();
ColourPatch findColour(const QImage& image, QColor colour, int tolerance = 30);
// Saves `image` as <screenshots>/<name>.png for a reviewer.
void saveScreenshot(const QImage& image, const std::string& name);

// The media helpers `app` runs now.
std::set<pid_t> helperProcesses(pid_t app);
// User and system CPU time of a process, in seconds.
double cpuSeconds(pid_t process);
// Waits for `seconds` seconds in a row in each of which `process` uses less than
// `quiet` CPU seconds, as once its thumbnails, signals, contents and first save are
// done; false after `limit`. One quiet second can fall between two of those.
bool quietens(pid_t process, double quiet, std::chrono::seconds limit, int seconds = 1);

}  // namespace tesselwick::testing
