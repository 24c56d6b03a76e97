/*
 * Checks which icon names a path yields and that the icons drawn for them have the right size and
 * are not blank. Several paths do not exist, so the answers for them cannot depend on file
 * contents. The program has its own main because drawing needs a QGuiApplication, here on a
 * platform without a display.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QGuiApplication>

#include "Core/Files/FixtureTree.h"
#include "System/ThemeFileIcons.h"

using namespace tesselwick;
using tesselwick::testing::FixtureTree;

namespace {

// Alpha of the pixel: whether anything was drawn there.
int alphaAt(const PixelImage& image, int x, int y) { return static_cast<int>(image.pixel(x, y) >> 24); }

// Samples every fourth pixel in both directions, 64 by 64 points for a 256-pixel image. A drawing
// that falls wholly between the samples would be missed, which is good enough for icons.
bool anythingDrawn(const PixelImage& image) {
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            if (alphaAt(image, x, y) > 0) return true;
        }
    }
    return false;
}

}  // namespace

TEST(ThemeFileIconsTest, IconNamesComeFromTheNameAlone) {
    FixtureTree tree;
    struct Case {
        std::string path;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"/nowhere/photo.jpg", {"image-jpeg", "image-x-generic", "text-x-generic"}},
        {"/nowhere/Report.PDF", {"application-pdf", "x-office-document", "text-x-generic"}},
        // A launcher shows its type's icon, never the one it names.
        {tree.file("run.desktop", "[Desktop Entry]\nType=Application\nIcon=/etc/passwd\nExec=rm -rf ~\n"),
         {"application-x-desktop", "text-x-generic"}},
        // A FIFO is never opened, so it can't block.
        {tree.fifo("x.jpg"), {"image-jpeg", "image-x-generic", "text-x-generic"}},
        {tree.folder("pictures.jpg"), {"inode-directory", "folder", "text-x-generic"}},
    };
    // Only the first and last names are compared; the middle ones in the table are not checked. No
    // name may be the path from the launcher's Icon line.
    for (const auto& c : cases) {
        auto names = ThemeFileIcons::iconNames(c.path);
        ASSERT_FALSE(names.empty()) << c.path;
        EXPECT_EQ(names.front(), c.names.front()) << c.path;
        EXPECT_EQ(names.back(), "text-x-generic") << c.path;
        for (const auto& name : names) EXPECT_NE(name, "/etc/passwd");
    }
}

TEST(ThemeFileIconsTest, IconsAreDrawnAt256Pixels) {
    FixtureTree tree;
    ThemeFileIcons icons;
    // Covers a known type, a name without an extension, and a real folder, so fallback names must
    // lead to a drawable icon too.
    for (const std::string& path : {std::string("/nowhere/photo.jpg"), std::string("/nowhere/no-extension"),
                                   tree.folder("folder")}) {
        auto image = icons.icon(path);
        ASSERT_TRUE(image) << path;
        EXPECT_EQ(image->width(), ThemeFileIcons::kPixels);
        EXPECT_EQ(image->height(), ThemeFileIcons::kPixels);
        EXPECT_TRUE(anythingDrawn(*image)) << path;
    }
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery runs the program without the test's environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt picks its platform plugin while this object is constructed, so the variable has to be set
    // before it. A value already in the environment is kept.
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
