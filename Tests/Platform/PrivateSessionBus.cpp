#include "Platform/PrivateSessionBus.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <stdexcept>

namespace tesselwick::testing {

namespace {

struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() {
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    void closeEnd(int end) {
        if (ends[end] >= 0) ::close(ends[end]);
        ends[end] = -1;
    }
};

// Starts a program found on PATH; its standard input and output are the given pipes' ends.
pid_t spawn(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
            int input, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    std::vector<std::string> argumentTexts(arguments);
    std::vector<char*> argv;
    for (auto& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& text : variables) envp.push_back(text.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("can't start " + arguments[0]);
    return pid;
}

std::string readAll(int fd) {
    std::string bytes;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(count));
    return bytes;
}

std::string readLine(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

std::string busConfig(const std::filesystem::path& socket, const std::filesystem::path* services) {
    std::string config =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n  <type>session</type>\n  <listen>unix:path=";
    config.append(socket.string()).append("</listen>\n");
    if (services) config.append("  <servicedir>").append(services->string()).append("</servicedir>\n");
    config +=
        "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
    return config;
}

}  // namespace

ProgramResult runProgram(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment, const std::string& input) {
    ::signal(SIGPIPE, SIG_IGN);
    Pipe in, out;
    const pid_t pid = spawn(arguments, environment, in.ends[0], out.ends[1]);
    in.closeEnd(0);
    out.closeEnd(1);
    if (!input.empty() && ::write(in.ends[1], input.data(), input.size()) < 0) {
        // The program may exit without reading; its status tells.
    }
    in.closeEnd(1);
    ProgramResult result;
    result.output = readAll(out.ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    return result;
}

TemporaryHome::TemporaryHome() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("tesselwick-keychain-" + std::to_string(random()));
    std::filesystem::create_directories(path_ / "run");
    std::filesystem::permissions(path_ / "run", std::filesystem::perms::owner_all);
}

TemporaryHome::~TemporaryHome() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::map<std::string, std::string> TemporaryHome::environment() const {
    return {
        {"PATH", "/usr/bin:/bin"},
        {"HOME", path_.string()},
        {"XDG_DATA_HOME", (path_ / ".local/share").string()},
        {"XDG_CONFIG_HOME", (path_ / ".config").string()},
        {"XDG_CACHE_HOME", (path_ / ".cache").string()},
        {"XDG_RUNTIME_DIR", (path_ / "run").string()},
    };
}

std::vector<std::filesystem::path> TemporaryHome::files() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
        if (entry.is_regular_file()) found.push_back(entry.path());
    }
    return found;
}

PrivateSessionBus::PrivateSessionBus(const TemporaryHome& home, bool withKeyring) : home_(home) {
    const std::filesystem::path folder = home.path() / "bus";
    const std::filesystem::path services = folder / "services";
    std::filesystem::create_directories(services);
    if (withKeyring) {
        // The bus starts the keyring on the first call, the way a desktop session does.
        std::string service = "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/sh -c \"printf ";
        service.append(kKeyringPassword);
        service.append(" | exec gnome-keyring-daemon --foreground --unlock --components=secrets\"\n");
        writeFile(services / "org.freedesktop.secrets.service", service);
    }
    writeFile(folder / "bus.conf", busConfig(folder / "socket", withKeyring ? &services : nullptr));
    Pipe out;
    pid_ = spawn({"dbus-daemon", "--config-file=" + (folder / "bus.conf").string(), "--nofork", "--print-address=1"},
                 home.environment(), -1, out.ends[1]);
    out.closeEnd(1);
    address_ = readLine(out.ends[0]);  // printed once the bus listens
    if (address_.empty()) throw std::runtime_error("the private session bus didn't start");
}

PrivateSessionBus::~PrivateSessionBus() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

std::map<std::string, std::string> PrivateSessionBus::environment() const {
    auto environment = home_.environment();
    environment["DBUS_SESSION_BUS_ADDRESS"] = address_;
    return environment;
}

}  // namespace tesselwick::testing
