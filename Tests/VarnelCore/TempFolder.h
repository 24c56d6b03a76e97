/*
 * Gives each test a private folder and checks that nothing is left in its temporary directory.
 * SetUp creates the root and points TMPDIR at a subfolder, the helpers create entries below the
 * root, and TearDown checks the subfolder before deleting everything. A derived fixture that
 * overrides either step must still call this one.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace varnel::testing {

// A fresh folder per test, with its own TMPDIR inside it, so that any
// "varnel-log-" file a run leaves behind shows.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This lookup reads TMPDIR itself, so it relies on the previous TearDown having unset the
        // variable; otherwise it would name a deleted folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "varnel-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern afterwards holds the real path.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
        std::filesystem::create_directory(root / "tmp");
        ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
    }
    void TearDown() override {
        // Has to run before the removal below, and any leftover fails the test, whatever its name.
        EXPECT_EQ(temporaryItems(), std::vector<std::string>{}) << "left in TMPDIR";
        ::unsetenv("TMPDIR");
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::vector<std::string> temporaryItems() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root / "tmp")) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    std::filesystem::path file(const std::string& relative, const std::string& contents = "x") const {
        auto full = root / relative;
        std::filesystem::create_directories(full.parent_path());
        // The temporary stream closes at the end of this statement, so the contents are on disk
        // before the path is returned.
        std::ofstream(full, std::ios::binary) << contents;
        return full;
    }
    std::filesystem::path folder(const std::string& relative) const {
        auto full = root / relative;
        std::filesystem::create_directories(full);
        return full;
    }

    std::filesystem::path root;
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace varnel::testing
