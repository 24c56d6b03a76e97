#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Core/Persistence/TemporaryFolder.h"
#include "Support/ScopedEnvironment.h"
#include "System/DesktopApplications.h"

namespace tesselwick::testing {
namespace {

const std::string kHandlerID = "tesselwick-test-recorder.desktop";

// A desktop of our own: one application that records the link or file it
// was started with, the default handler of the "tesselwicktest" scheme, and
// one whose program is missing. GIO reads the XDG folders once, so they are
// set before its first use.
class DesktopApplicationsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home_ = new TemporaryFolder();
        const std::filesystem::path root = home_->path();
        for (const char* name : {"data/applications", "system", "config", "config-system"})
            std::filesystem::create_directories(root / name);
        for (const auto& [variable, folder] : {std::pair{"XDG_DATA_HOME", "data"}, {"XDG_DATA_DIRS", "system"},
                                               {"XDG_CONFIG_HOME", "config"}, {"XDG_CONFIG_DIRS", "config-system"}})
            setenv(variable, (root / folder).c_str(), 1);

        const std::filesystem::path recorder = root / "record";
        std::ofstream(recorder) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.part\" && mv \"$0.part\" \"$0.received\"\n";
        chmod(recorder.c_str(), 0755);
        std::ofstream(root / "data/applications" / kHandlerID)
            << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << recorder.string()
            << " %u\nMimeType=x-scheme-handler/tesselwicktest;\n";
        std::ofstream(root / "data/applications/tesselwick-test-missing.desktop")
            << "[Desktop Entry]\nType=Application\nName=Missing\nExec=/nonexistent/program %u\n";
        std::ofstream(root / "config/mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/tesselwicktest=" << kHandlerID << "\n";
    }
    static void TearDownTestSuite() { delete home_; }

    void SetUp() override { std::filesystem::remove(received()); }

    static std::filesystem::path received() { return home_->path() / "record.received"; }

    // What the recorder was started with, once it has run.
    static std::optional<std::string> waitForRecord() {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            if (std::filesystem::exists(received())) {
                std::ifstream in(received());
                return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    static TemporaryFolder* home_;
};

TemporaryFolder* DesktopApplicationsTest::home_ = nullptr;

TEST_F(DesktopApplicationsTest, OpensLinksWithTheirSchemesHandler) {
    EXPECT_TRUE(DesktopApplications::openLink("tesselwicktest:install?config=a%20b"));
    EXPECT_EQ(waitForRecord(), "tesselwicktest:install?config=a%20b");

    for (const char* refused : {"nohandlerhere:abc", "no scheme at all", ""})
        EXPECT_FALSE(DesktopApplications::openLink(refused)) << refused;
}

TEST_F(DesktopApplicationsTest, FindsApplicationsByTheirEntries) {
    EXPECT_EQ(DesktopApplications::find(kHandlerID), (Workspace::Application{kHandlerID, "Recorder"}));
    EXPECT_EQ(DesktopApplications::find("tesselwick-test-absent.desktop"), std::nullopt);
    // An entry whose program is gone is no installed application.
    EXPECT_EQ(DesktopApplications::find("tesselwick-test-missing.desktop"), std::nullopt);
}

TEST_F(DesktopApplicationsTest, OpensAFileWithAnApplication) {
    const std::filesystem::path file = home_->path() / "a folder" / "Tesselwick.mcpb";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "zip";
    ASSERT_TRUE(DesktopApplications::open(file.string(), {kHandlerID, "Recorder"}));
    // GIO hands a local file to the program as its path.
    EXPECT_EQ(waitForRecord(), file.string());

    EXPECT_FALSE(DesktopApplications::open(file.string(), {"tesselwick-test-absent.desktop", "Absent"}));
}

}  // namespace
}  // namespace tesselwick::testing
