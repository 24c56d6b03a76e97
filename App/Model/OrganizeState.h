#pragma once

#include <string>

namespace tesselwick {

// Where laying out, organizing and Inbox sorting stand. While `preview`, a
// laid-out result is on the board and saves are held. Equal when the case and
// its payload are equal.
struct OrganizeState {
    enum class Kind { idle, running, preview, failed };

    Kind kind = Kind::idle;
    double progress = 0;  // running only: 0 to 1
    std::string message;  // running, preview and failed

    static OrganizeState idle() { return {}; }
    static OrganizeState running(double progress, std::string message) {
        return {Kind::running, progress, std::move(message)};
    }
    static OrganizeState preview(std::string message) { return {Kind::preview, 0, std::move(message)}; }
    static OrganizeState failed(std::string message) { return {Kind::failed, 0, std::move(message)}; }

    bool isRunning() const { return kind == Kind::running; }
    bool isPreview() const { return kind == Kind::preview; }

    friend bool operator==(const OrganizeState& a, const OrganizeState& b);
};

}  // namespace tesselwick
