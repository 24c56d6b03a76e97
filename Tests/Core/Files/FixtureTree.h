/*
 * Gives tests a real directory tree on disk whose lifetime is that of one object. The constructor
 * creates a unique root, the helpers add entries below it and return their full paths, and the
 * destructor deletes everything.
 */
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace tesselwick::testing {

// A folder tree made in a fresh temporary folder and removed afterwards.
class FixtureTree {
public:
    FixtureTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesselwick-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so the root is copied only afterwards.
        // Throwing here means no object, and no destructor, exists without a root.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
    }
    ~FixtureTree() {
        // The error_code overload reports a failed removal here instead of throwing from the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);  // never follows links
    }
    // A copy would share the root and delete it while the other object still uses it.
    FixtureTree(const FixtureTree&) = delete;
    FixtureTree& operator=(const FixtureTree&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    // Makes the file and any folders above it.
    std::string file(const std::string& relative, const std::string& contents = "x") const {
        auto full = path(relative);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        // The temporary stream closes at the end of this statement, so the contents are written
        // before the path is returned.
        std::ofstream(full, std::ios::binary) << contents;
        return full;
    }
    std::string folder(const std::string& relative) const {
        auto full = path(relative);
        std::filesystem::create_directories(full);
        return full;
    }
    std::string symlink(const std::string& target, const std::string& relative) const {
        auto full = path(relative);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        // The target is stored as given: a relative one resolves from the folder holding the link,
        // not from the root.
        std::filesystem::create_symlink(target, full);
        return full;
    }
    std::string fifo(const std::string& relative) const {
        auto full = path(relative);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        if (mkfifo(full.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
        return full;
    }

private:
    std::string root_;
};

}  // namespace tesselwick::testing
