#pragma once

#include <stdexcept>
#include <string>

namespace tesselwick {

// Every failing database operation throws this. what() is the description shown
// to the user: "SQLite: " followed by SQLite's own message.
class SQLiteError : public std::runtime_error {
public:
    explicit SQLiteError(std::string message)
        : std::runtime_error("SQLite: " + message), message_(std::move(message)) {}

    const std::string& message() const { return message_; }

private:
    std::string message_;
};

}  // namespace tesselwick
