// A D-Bus session bus of the tests' own in a temporary home, optionally with a
// keyring daemon that the bus starts on first use, unlocked with a test
// password. The user's own bus and keyring are never reached.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tesselwick::testing {

struct ProgramResult {
    int exitStatus = -1;
    std::string output;
};

// Runs a program with exactly `environment`, feeding `input`, and waits for it.
ProgramResult runProgram(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment, const std::string& input = {});

// A fresh temporary folder, removed with everything in it at destruction.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // HOME and the XDG folders inside this home, the system PATH, no display.
    std::map<std::string, std::string> environment() const;
    // Every regular file below the home.
    std::vector<std::filesystem::path> files() const;

private:
    std::filesystem::path path_;
};

class PrivateSessionBus {
public:
    static constexpr const char* kKeyringPassword = "test-password";

    PrivateSessionBus(const TemporaryHome& home, bool withKeyring);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    const std::string& address() const { return address_; }
    std::map<std::string, std::string> environment() const;

private:
    const TemporaryHome& home_;
    pid_t pid_ = -1;
    std::string address_;
};

}  // namespace tesselwick::testing
