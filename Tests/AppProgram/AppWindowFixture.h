#pragma once

// The built program on the virtual X server the test program starts: its
// window looked at pixel by pixel and driven through the X server.
#include <QColor>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AppProgram/ProgramFixture.h"
#include "AppProgram/ScreenProbe.h"
#include "AppProgram/VirtualDisplay.h"

namespace tesselwick::testing {

using namespace std::chrono_literals;

// Set by main; none when no X server could be started.
inline VirtualDisplay* virtualDisplay = nullptr;

inline const QColor kRed(255, 0, 0);
inline const QColor kGreen(0, 200, 0);
inline const QColor kBlue(0, 0, 255);
inline const QColor kMagenta(255, 0, 255);

// A one-page PDF filled with one colour.
inline std::string solidPDF(QColor colour) {
    char fill[64];
    std::snprintf(fill, sizeof fill, "%.3f %.3f %.3f rg 0 0 300 400 re f\n", colour.redF(), colour.greenF(),
                  colour.blueF());
    const std::string content = fill;
    const std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R /Resources << >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

inline void writeSolidImage(const std::filesystem::path& path, QColor colour) {
    QImage image(480, 360, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
}

class AppWindowTest : public ProgramFixture {
protected:
    std::filesystem::path folder = home.path() / "Pictures";

    AppWindowTest() { display = virtualDisplay ? virtualDisplay->name() : std::string(); }

    void SetUp() override {
        if (display.empty()) GTEST_SKIP() << "no virtual X server: " << (virtualDisplay ? virtualDisplay->failure() : "");
        makeFiles();
    }

    // Solid red, green and blue pictures, a magenta PDF page, notes, an
    // empty picture and a subfolder.
    void makeFiles() {
        std::filesystem::create_directories(folder / "Notes");
        writeSolidImage(folder / "red.png", kRed);
        writeSolidImage(folder / "green.jpg", kGreen);
        writeSolidImage(folder / "blue.png", kBlue);
        std::ofstream(folder / "page.pdf", std::ios::binary) << solidPDF(kMagenta);
        std::ofstream(folder / "empty.jpg");
        std::ofstream(folder / "readme.txt") << "What these pictures are for.\n";
        std::ofstream(folder / "Notes" / "monday.txt") << "Monday's notes.\n";
        std::ofstream(folder / "Notes" / "tuesday.md") << "# Tuesday\n";
    }

    // A board over `folder`, opened at the next start.
    BoardRecord seedBoard(const std::vector<CanvasItem>& items = {}) {
        BoardRecord board;
        board.id = UUID::random();
        board.name = "Pictures";
        board.sources.push_back(SourceFolder{UUID::random(), folder.string(), std::nullopt, true});
        std::filesystem::create_directories(dataFolder());
        auto boards = store();
        boards->save(board);
        if (!items.empty()) boards->saveItems(board.id, items, {});
        Defaults(defaultsPath()).set("lastBoard", Defaults::Value(board.id.text()));
        return board;
    }

    static bool xdotool(const std::string& arguments) {
        return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
    }
    // What a command prints, its errors dropped.
    static std::string output(const std::string& command) {
        std::string text;
        FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
        if (!pipe) return text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
        return text;
    }
    // The X id of the visible window with this exact title; 0 when none.
    static unsigned long windowNamed(const std::string& title) {
        return std::strtoul(output("xdotool search --onlyvisible --name '^" + title + "$' | head -n1").c_str(), nullptr, 10);
    }
    // Where the X server shows the window, in screen pixels.
    static QRect windowRect(unsigned long window) {
        const std::string info = output("xwininfo -id " + std::to_string(window));
        auto number = [&](const std::string& label) {
            const auto at = info.find(label);
            return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + label.size());
        };
        return QRect(number("Absolute upper-left X:"), number("Absolute upper-left Y:"), number("Width:"),
                     number("Height:"));
    }
    // The window the window manager is to keep this one above; 0 when none.
    static unsigned long transientFor(unsigned long window) {
        const std::string property = output("xprop -id " + std::to_string(window) + " WM_TRANSIENT_FOR");
        const auto hash = property.find("# ");
        return hash == std::string::npos ? 0 : std::strtoul(property.c_str() + hash + 2, nullptr, 16);
    }
};

}  // namespace tesselwick::testing
