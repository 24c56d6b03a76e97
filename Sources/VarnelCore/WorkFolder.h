#pragma once

#include <filesystem>

namespace varnel {

// A job's private folder "Varnel-<UUID>" in the temporary directory, readable
// by its owner only, removed with everything in it when the job ends.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace varnel
