/*
 * Ties an Xvfb server to the life of one object: the constructor spawns it and waits for its
 * display number, the destructor ends it. A failure is not thrown but kept as text beside an empty
 * name. Since forTestProgram hands the result on through environment variables, it must run before
 * the Qt application is created, and its result must be kept while tests use the display.
 */
#include "AppProgram/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>
#include <vector>

extern char** environ;

namespace tesselwick::testing {

namespace {

// Reads the display number Xvfb writes once it accepts clients.
std::string readDisplayNumber(int fd) {
    std::string text;
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        // The 20 seconds apply to each byte; a timeout or a closed pipe gives an empty number.
        if (::poll(&wait, 1, 20000) <= 0) return {};
        char byte = 0;
        if (::read(fd, &byte, 1) != 1) return {};
        if (byte == '\n') return text;
        text += byte;
    }
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
    int pipe[2];
    if (::pipe(pipe) != 0) {
        failure_ = std::strerror(errno);
        return;
    }
    const std::string fd = std::to_string(pipe[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // With -displayfd the server picks a free number itself, so parallel runs don't collide;
    // -noreset keeps it from resetting when its last client leaves.
    std::vector<std::string> arguments{"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    // These pointers lead into the strings above, which must stay unchanged until the spawn.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The parent's write end is closed right after this, or a server that dies early would bring
    // no end of file and the read would wait out its limit.
    const int spawned = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        pid_ = -1;
        // posix_spawnp returns its error number, so errno is not consulted.
        failure_ = std::string("Xvfb can't be started: ") + std::strerror(spawned);
    } else if (const std::string number = readDisplayNumber(pipe[0]); !number.empty()) {
        name_ = ":" + number;
    } else {
        failure_ = "Xvfb gave no display number";
    }
    ::close(pipe[0]);
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

std::unique_ptr<VirtualDisplay> VirtualDisplay::forTestProgram(int argc, char** argv, int width, int height) {
    std::unique_ptr<VirtualDisplay> display;
    const bool listing = std::any_of(argv, argv + argc, [](const char* argument) {
        return std::string_view(argument) == "--gtest_list_tests";
    });
    // Listing the tests needs no server, so the result is then null.
    if (!listing) display = std::make_unique<VirtualDisplay>(width, height);
    if (!display || display->name().empty()) {
        if (display) std::cerr << "No virtual X server: " << display->failure() << "\n";
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("DISPLAY", display->name().c_str(), 1);
    }
    return display;
}

}  // namespace tesselwick::testing
