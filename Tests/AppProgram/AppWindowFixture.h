/*
 * Makes files whose flat colours can be found again in a grab of the screen, so a test can tell
 * that a card's content was really drawn. The fixture's set-up writes them into one folder under
 * the test's home before the test body runs. A test then seeds a board over that folder, with or
 * without items of its own, and starts the program after that, since the board is opened at the
 * next start.
 */
#pragma once

// The built program on the virtual X server the test program starts: its
// window looked at pixel by pixel and driven through the X server.
#include <QColor>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AppProgram/ScreenProbe.h"
#include "AppProgram/WindowProgramFixture.h"

namespace tesselwick::testing {

using namespace std::chrono_literals;

inline const QColor kRed(255, 0, 0);
inline const QColor kGreen(0, 200, 0);
inline const QColor kBlue(0, 0, 255);
inline const QColor kMagenta(255, 0, 255);

// A one-page PDF filled with one colour.
inline std::string solidPDF(QColor colour) {
    char fill[64];
    // PDF colour components run from 0 to 1: kGreen's 200 becomes 200/255, written 0.784. The
    // rectangle covers the whole 300 by 400 MediaBox, so no page white is left.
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
        // The offset is taken before the object is appended, so it points at its "1 0 obj" line: 9
        // for the first, right after the nine bytes of the header.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // Entry 0 is the head of the free list, so four objects give a table of five entries.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[32];
        // A cross-reference entry must be exactly 20 bytes, hence the padding zeros and the space
        // before the newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// A failed ASSERT_TRUE leaves only this helper, so the calling test runs on. The path's suffix
// picks the image format.
inline void writeSolidImage(const std::filesystem::path& path, QColor colour) {
    QImage image(480, 360, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
}

// Cards of a turning ball's group, collapsed as the app collapses a group.
inline std::vector<CanvasItem> ballOfCards(const std::filesystem::path& folder, int count) {
    std::filesystem::create_directories(folder);
    CanvasItem ball = CanvasItem::region("Ball", Rect(0, 0, 1000, 800), std::nullopt);
    ball.isCollapsed = true;
    // The full size must be kept before the next line overwrites it with the collapsed one.
    ball.expandedSize = ball.frame.size;
    ball.frame.size = CanvasItem::collapsedRegionSize;
    std::vector<CanvasItem> items{ball};
    for (int i = 0; i < count; ++i) {
        const auto path = folder / ("card-" + std::to_string(i) + ".txt");
        std::ofstream(path) << "card " << i << "\n";
        // Four cards to a row: card 5 lands in column 1, row 1, at (260, 290).
        CanvasItem card = CanvasItem::file(path.string(), Point(40 + 220 * (i % 4), 60 + 230 * (i / 4)),
                                           CanvasItem::fileCardSize);
        card.parentID = ball.id;
        items.push_back(card);
    }
    return items;
}

class AppWindowTest : public WindowProgramFixture {
protected:
    std::filesystem::path folder = home.path() / "Pictures";

    void SetUp() override {
        WindowProgramFixture::SetUp();
        // A skip in the base set-up only returns from that function, so it has to be asked for
        // here.
        if (!IsSkipped()) makeFiles();
    }

    // Solid red, green and blue pictures, a magenta PDF page, notes, an
    // empty picture and a subfolder.
    void makeFiles() {
        std::filesystem::create_directories(folder / "Notes");
        writeSolidImage(folder / "red.png", kRed);
        writeSolidImage(folder / "green.jpg", kGreen);
        writeSolidImage(folder / "blue.png", kBlue);
        // Binary mode keeps the byte offsets in the cross-reference table true.
        std::ofstream(folder / "page.pdf", std::ios::binary) << solidPDF(kMagenta);
        // Opened and closed at once, which leaves a file of zero bytes.
        std::ofstream(folder / "empty.jpg");
        std::ofstream(folder / "readme.txt") << "What these pictures are for.\n";
        std::ofstream(folder / "Notes" / "monday.txt") << "Monday's notes.\n";
        std::ofstream(folder / "Notes" / "tuesday.md") << "# Tuesday\n";
    }

    // A board over `folder`, opened at the next start.
    BoardRecord seedBoard(const std::vector<CanvasItem>& items = {}) {
        return seedBoardOver(folder, "Pictures", items);
    }
};

}  // namespace tesselwick::testing
