// The built program on a virtual X server, driven through the X server's
// keyboard: the space bar opens the preview of the selected card and, pressed
// again in the preview window, closes it, whatever the preview shows.
#include <fstream>
#include <functional>

#include "AppProgram/AppWindowFixture.h"

namespace tesselwick::testing {
namespace {

using namespace std::chrono_literals;

struct PreviewCase {
    const char* name;
    const char* file;  // the board's one card, and the preview window's title
    std::function<void(const std::filesystem::path&)> write;
};

void PrintTo(const PreviewCase& c, std::ostream* out) { *out << c.name; }

class PreviewKeysTest : public AppWindowTest, public ::testing::WithParamInterface<PreviewCase> {
protected:
    std::filesystem::path desk = home.path() / "Desk";

    static bool key(const std::string& keys) { return xdotool("key --clearmodifiers " + keys); }
    static bool shown(const std::string& title) { return windowNamed(title) != 0; }
    // Whether the window stays as `visible` for a while, past any late reopening.
    static bool staysShown(const std::string& title, bool visible) {
        for (int check = 0; check < 8; ++check) {
            std::this_thread::sleep_for(100ms);
            if (shown(title) != visible) return false;
        }
        return true;
    }
};

TEST_P(PreviewKeysTest, SpaceOpensThePreviewAndSpaceInItClosesIt) {
    const PreviewCase& c = GetParam();
    std::filesystem::create_directories(desk);
    c.write(desk / c.file);
    seedBoardOver(desk, "Desk", {});
    QProcess& app = start();
    ASSERT_TRUE(eventually([] { return shown("Desk"); }, 30s)) << errors(app);
    ASSERT_TRUE(xdotool("search --onlyvisible --name '^Desk$' windowfocus --sync"));

    // The card comes with the folder's first scan: select it and press Space until it shows.
    const bool opened = eventually(
        [&] {
            key("ctrl+a");
            key("space");
            return eventually([&] { return shown(c.file); }, 1s);
        },
        30s);
    ASSERT_TRUE(opened) << "Space opened no preview of " << c.file << "\n" << errors(app);
    ASSERT_TRUE(staysShown(c.file, true)) << "the preview closed by itself";

    ASSERT_TRUE(key("space"));
    ASSERT_TRUE(eventually([&] { return !shown(c.file); }, 3s)) << "Space left the preview of " << c.file << " open";
    EXPECT_TRUE(staysShown(c.file, false)) << "the preview of " << c.file << " opened again after Space closed it";

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    EXPECT_EQ(finish(app), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Viewers, PreviewKeysTest,
    ::testing::Values(
        PreviewCase{"picture", "red.png", [](const std::filesystem::path& path) { writeSolidImage(path, kRed); }},
        PreviewCase{"text", "notes.txt",
                    [](const std::filesystem::path& path) {
                        std::ofstream out(path);
                        for (int line = 0; line < 200; ++line) out << "Line " << line << " of the notes.\n";
                    }},
        PreviewCase{"pdf", "page.pdf",
                    [](const std::filesystem::path& path) {
                        std::ofstream(path, std::ios::binary) << solidPDF(kMagenta);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tesselwick::testing
