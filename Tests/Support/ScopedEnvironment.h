/*
 * Sets an environment variable and puts its previous state back on destruction.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace tesselwick::testing {

// Points an environment variable elsewhere for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object.
    const char* name_;
    // Empty when the variable was unset before, so the destructor removes it again.
    std::optional<std::string> old_;
};

}  // namespace tesselwick::testing
