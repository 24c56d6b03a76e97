#pragma once

#include <filesystem>
#include <system_error>
#include <utility>

namespace varnel {

// Removes what it was given when the scope ends, ignoring failures, unless
// told to keep it.
class Leftover {
public:
    explicit Leftover(std::filesystem::path path) : path_(std::move(path)) {}
    ~Leftover() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    Leftover(const Leftover&) = delete;
    Leftover& operator=(const Leftover&) = delete;
    void keep() { path_.clear(); }

private:
    std::filesystem::path path_;
};

}  // namespace varnel
