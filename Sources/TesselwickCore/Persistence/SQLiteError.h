#pragma once

#include <stdexcept>
#include <string>

namespace tesselwick {

// Every failing database operation throws this. what() is the description shown
// to the user: "SQLite: " followed by SQLite's own message.
class SQLiteError : public std::runtime_error {
public:
    explicit SQLiteError(std::string message, int code = 0)
        : std::runtime_error("SQLite: " + message), message_(std::move(message)), code_(code) {}

    const std::string& message() const { return message_; }
    // SQLite's primary result code (SQLITE_FULL, SQLITE_CORRUPT, …); 0 when none applies.
    int code() const { return code_; }

private:
    std::string message_;
    int code_;
};

}  // namespace tesselwick
