/*
 * Watches the program from outside: its pixels through Qt, its processes and CPU time through
 * /proc. A picture from grabScreen goes to findColour, which reduces it to a count and a
 * rectangle. The process functions rest on statFields, which gives an empty list once a process is
 * gone, so one that ends midway does not stop a scan. Nothing is kept between calls; quietens
 * compares repeated readings of cpuSeconds.
 */
#include "AppProgram/ScreenProbe.h"
#include "Support/Screenshots.h"

#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace tesselwick::testing {

QImage grabScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    // Window 0 stands for the whole screen. The conversion gives the four-byte pixels that
    // findColour relies on when it reads rows as QRgb.
    return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

ColourPatch findColour(const QImage& image, QColor colour, int tolerance) {
    ColourPatch patch;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = row[x];
            // The differences of the three channels are summed. For pure red and a tolerance of
            // 30, the pixel (245, 10, 10) is 30 away and counts, while (244, 10, 10) is 31 away
            // and does not.
            const int distance = std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green()) +
                                 std::abs(qBlue(pixel) - colour.blue());
            if (distance > tolerance) continue;
            ++patch.pixels;
            // The first match sets the empty rectangle; after that a single stray pixel far off is
            // enough to widen it.
            patch.bounds |= QRect(x, y, 1, 1);
        }
    }
    return patch;
}

void saveScreenshot(const QImage& image, const std::string& name) {
    keepScreenshot(image, TESSELWICK_SCREENSHOTS_DIR, QString::fromStdString(name));
}

namespace {

// The text of /proc/<pid>/stat; empty once the process is gone. Read with
// plain read(): a stream's read throws when the process exits in between.
std::string statText(pid_t process) {
    const int file = ::open(("/proc/" + std::to_string(process) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return {};
    std::string text(4096, '\0');
    const ssize_t read = ::read(file, text.data(), text.size());
    ::close(file);
    text.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    return text;
}

// The fields of /proc/<pid>/stat after the command's closing parenthesis.
std::vector<std::string> statFields(pid_t process) {
    const std::string text = statText(process);
    // The command may itself hold spaces and parentheses, so the last one is sought. Splitting
    // after it keeps the indexes fixed: fields[n] is the stat file's field n + 3.
    const auto close = text.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos) return fields;
    std::istringstream rest(text.substr(close + 1));
    for (std::string field; rest >> field;) fields.push_back(field);
    return fields;
}

}  // namespace

std::set<pid_t> helperProcesses(pid_t app) {
    std::set<pid_t> helpers;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Passes over entries such as self, which std::stoi would throw on.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t process = std::stoi(name);
        const auto fields = statFields(process);
        // fields[0] is the state, fields[1] the parent.
        if (fields.size() < 2 || fields[0] == "Z" || std::stoi(fields[1]) != app) continue;
        std::error_code error;
        // The link can be unreadable or already gone; with an error code that skips the entry
        // instead of throwing.
        const auto program = std::filesystem::read_symlink(entry.path() / "exe", error);
        if (!error && program.filename() == "tesselwick-media-helper") helpers.insert(process);
    }
    return helpers;
}

double cpuSeconds(pid_t process) {
    const auto fields = statFields(process);
    // utime and stime are the stat file's 14th and 15th fields.
    if (fields.size() < 13) return 0;
    const double ticks = std::stod(fields[11]) + std::stod(fields[12]);
    // Ticks become seconds: 250 ticks at 100 a second are 2.5.
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

bool quietens(pid_t process, double quiet, std::chrono::seconds limit, int seconds) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int inARow = 0;
    while (std::chrono::steady_clock::now() < end) {
        const double before = cpuSeconds(process);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // One busy second starts the count over. With seconds = 3, the run quiet, quiet, busy,
        // quiet, quiet, quiet succeeds only after the sixth.
        inARow = cpuSeconds(process) - before < quiet ? inARow + 1 : 0;
        if (inARow >= seconds) return true;
    }
    return false;
}

}  // namespace tesselwick::testing
