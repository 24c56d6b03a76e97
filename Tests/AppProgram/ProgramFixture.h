/*
 * Gives each test private folders, ways to put a board and defaults into them, and ways to watch
 * the running program from outside through its database, socket, token file and HTTP port. A test
 * seeds first, calls start, polls with eventually until the program is ready, and ends with finish
 * for the exit code. The program works at its own pace, so its state is polled against a deadline
 * instead of looked at once. The helpers share the folders, the chosen display and the list of
 * processes, and the destructor stops what a test left running.
 */
#pragma once

// Starts the built program over temporary home, data, config and runtime
// folders, with no session bus (so no keyring is touched): offscreen, or on
// an X display when one is given.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "App/MCP/TestClient.h"
#include "Canvas/CanvasItem.h"
#include "Core/Persistence/TemporaryFolder.h"
#include "Persistence/BoardStore.h"
#include "Platform/Defaults.h"
#include "Support/FreePort.h"
#include "Support/ProgramPaths.h"

namespace tesselwick::testing {

using namespace std::chrono_literals;

constexpr auto kLimit = 20s;

// Tests the condition before the clock, so it runs at least once even with a zero limit. Nothing
// interrupts a slow condition, which can therefore overrun the limit.
inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = kLimit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The processes' pipes and ends are noticed by the event loop.
    QCoreApplication::processEvents();
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
        QCoreApplication::processEvents();
    }
    return true;
}

class ProgramFixture : public ::testing::Test {
protected:
    // Declared first because the paths below are built from it; it is also destroyed after the
    // process list, so the folder outlives the processes using it.
    TemporaryFolder home;
    std::filesystem::path data = home.path() / "data";
    std::filesystem::path config = home.path() / "config";
    std::filesystem::path runtime = home.path() / "runtime";
    std::vector<std::unique_ptr<QProcess>> processes;
    // Read by environment at each start, so it must be set before the start it should affect.
    std::string display;  // an X display to run on; offscreen when empty

    ProgramFixture() {
        // Made before the first start so that the base folders exist; runtime is then limited to
        // its owner, as the XDG rules ask of XDG_RUNTIME_DIR.
        for (const auto& folder : {data, config, runtime, home.path() / "cache"}) std::filesystem::create_directories(folder);
        ::chmod(runtime.c_str(), 0700);
    }
    // A test that stops at a failed ASSERT never reaches finish, so whatever still runs is killed
    // here, and waited for before the home folder goes.
    ~ProgramFixture() override {
        for (auto& process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // Begins with the machine's own environment so that settings such as PATH carry over, then
    // overrides what would lead to the user's folders or desktop session.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(home.path().string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString(data.string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.string()));
        env.insert("XDG_CACHE_HOME", QString::fromStdString((home.path() / "cache").string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
        if (display.empty()) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.insert("DISPLAY", QString::fromStdString(display));
        }
        env.insert("DBUS_SESSION_BUS_ADDRESS",
                   QString::fromStdString("unix:path=" + (home.path() / "no-bus").string()));
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    // The list holds pointers, so the returned reference stays valid when later starts make the
    // vector grow. A failed start is recorded as a test failure, but the process is still
    // returned.
    QProcess& start(const QStringList& arguments = {}) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->start(QString::fromStdString(tesselwick::testing::besideThisProgram(TESSELWICK_PROGRAM)), arguments);
        EXPECT_TRUE(process->waitForStarted(20000));
        processes.push_back(std::move(process));
        return *processes.back();
    }

    // Sends no signal itself: the program must end by its own doing or by one the test sent. A
    // crash fails the exit status check, as the exit code means nothing then.
    static int finish(QProcess& process) {
        if (process.state() != QProcess::NotRunning) {
            EXPECT_TRUE(process.waitForFinished(20000)) << process.arguments().join(' ').toStdString() << ": "
                                                        << errors(process);
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return process.exitCode();
    }
    // Takes the text out of the buffer, so a second call returns only what was written since.
    static std::string errors(QProcess& process) { return process.readAllStandardError().toStdString(); }

    std::filesystem::path dataFolder() const { return data / "Tesselwick"; }
    std::string defaultsPath() const { return (config / "Tesselwick" / "defaults.json").string(); }
    // Each call opens the database file anew, so a test sees what is stored and not what the
    // program holds in memory.
    std::unique_ptr<BoardStore> store() const {
        return std::make_unique<BoardStore>((dataFolder() / "Tesselwick.sqlite").string());
    }
    // A board named `name` over `source` holding `items`, opened at the next start.
    BoardRecord seedBoardOver(const std::filesystem::path& source, const std::string& name,
                              const std::vector<CanvasItem>& items) const {
        BoardRecord board;
        board.id = UUID::random();
        board.name = name;
        board.sources.push_back(SourceFolder{UUID::random(), source.string(), std::nullopt, true});
        // SQLite creates a missing database file but not its folder, and the constructor made only
        // the data folder above it.
        std::filesystem::create_directories(dataFolder());
        auto boards = store();
        boards->save(board);
        if (!items.empty()) boards->saveItems(board.id, items, {});
        // A later seed overwrites this key, so after several seeds the last board is the one
        // opened.
        Defaults(defaultsPath()).set("lastBoard", Defaults::Value(board.id.text()));
        return board;
    }
    // Boards a fresh reader finds; none while the store is not made yet.
    std::size_t storedBoards() const {
        try {
            return store()->boards().size();
        } catch (const std::exception&) {
            // Any exception counts as zero boards, so the count can be polled while the program is
            // still creating its database.
            return 0;
        }
    }
    // Whether a running start answers on the instance socket; a stale one refuses.
    bool socketServes() const {
        // Goes by file type, not by name, and tries one socket after another until one accepts.
        for (const auto& entry : std::filesystem::directory_iterator(runtime)) {
            if (!entry.is_socket()) continue;
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The address starts zeroed and its last byte is never written, so the path stays
            // terminated.
            std::strncpy(address.sun_path, entry.path().c_str(), sizeof(address.sun_path) - 1);
            const bool served = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
            ::close(fd);
            if (served) return true;
        }
        return false;
    }
    // Looks at the file alone, so unlike socketServes it also holds for a socket whose process has
    // ended.
    bool socketExists() const {
        for (const auto& entry : std::filesystem::directory_iterator(runtime))
            if (entry.is_socket()) return true;
        return false;
    }
    void enableMCP(std::uint16_t port, bool on = true) const {
        Defaults defaults(defaultsPath());
        defaults.set("mcpEnabled", Defaults::Value(on));
        defaults.set("mcpPort", Defaults::Value(static_cast<std::int64_t>(port)));
    }
    // Empty while the file does not exist, since getline on an unopened stream leaves the text as
    // it was.
    std::string token() const {
        std::ifstream file(dataFolder() / "mcp-token");
        std::string text;
        std::getline(file, text);
        return text;
    }
    // Runs `request` until the service answers; the whole response.
    static std::string post(std::uint16_t port, const std::string& token, const std::string& body,
                            const std::string& headers = {}) {
        std::string response;
        // Each attempt makes a new connection and sends the request again, so the body can arrive
        // more than once. When the default limit runs out, the response is still empty.
        eventually([&] {
            try {
                TestClient client(port);
                client.send(TestClient::post(port, token, body, headers));
                response = client.readToEnd().value_or("");
                return !response.empty();
            } catch (const std::exception&) {
                return false;
            }
        });
        return response;
    }
    // Returns a whole header line with its line end, ready for the headers argument of post; empty
    // when the response names no session.
    static std::string sessionHeader(const std::string& response) {
        const auto at = response.find("Mcp-Session-Id: ");
        if (at == std::string::npos) return {};
        const auto end = response.find("\r\n", at);
        // The header's name, colon and space take 16 characters. With at = 40 and the value abc,
        // the line ends at 59 and the length is 59 - 40 - 16 = 3.
        return "Mcp-Session-Id: " + response.substr(at + 16, end - at - 16) + "\r\n";
    }
    // The arguments go in unquoted, so they must already be JSON, such as {} for none.
    static std::string call(const std::string& tool, const std::string& arguments) {
        return R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":")" + tool +
               R"(","arguments":)" + arguments + "}}";
    }
    // Posted first to open a session; sessionHeader takes the id from its response for the
    // requests that follow.
    static inline const std::string kInitialize =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"probe","version":"1"}}})";
};

}  // namespace tesselwick::testing
