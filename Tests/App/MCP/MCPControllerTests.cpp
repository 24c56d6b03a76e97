/*
 * Runs the MCP controller with real loopback sockets, worker threads and a temporary folder, while
 * the test turns the main loop by hand. A table holds the cases; each gets a fresh fixture,
 * adjusts the settings or the secret store, makes the controller and pumps the loop until a status
 * arrives. The fixture's observer records the status changes in order, so cases can compare the
 * whole sequence as well as the last state. Requests then show which token the listener accepts. A
 * separate test covers the form of generated tokens.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "App/MCP/ServiceFixtures.h"
#include "App/MCP/TestClient.h"
#include "App/Model/FakePorts.h"
#include "Core/MCP/FakeToolProvider.h"
#include "MCP/MCPController.h"
#include "MCP/MCPTokenStore.h"
#include "Platform/InMemorySecretStore.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ThreadWorkers.h"
#include "Support/FreePort.h"

namespace tesselwick::testing {
namespace {

using namespace std::chrono_literals;
using Status = MCPController::Status;

// A socket on 127.0.0.1; port 0 takes a free one.
struct HeldPort {
    // With listening false the port is bound but takes no connections.
    explicit HeldPort(std::uint16_t wanted = 0, bool listening = true) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(wanted);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        if (listening) ::listen(fd, 1);
        socklen_t length = sizeof address;
        // Reads back the bound address, since with port 0 the kernel picks the number.
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~HeldPort() { ::close(fd); }
    int fd = -1;
    std::uint16_t port = 0;
};

// Holds the settings, stores and threads a controller is built from. The loop, workers and log are
// declared before the controller, so they outlive the fixture's hold on it.
struct ControllerFixture {
    ControllerFixture() {
        // The process id keeps parallel test programs apart, and the serial keeps fixtures within
        // one program apart.
        folder = std::filesystem::temp_directory_path() /
                 ("mcp-controller-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        // A folder left by an earlier process with the same id would otherwise bring its token
        // file along.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        port = freePort();
    }
    ~ControllerFixture() {
        // Cancelled first, so status changes made by the shutdown no longer reach statuses. The
        // folder goes last, after the controller that may keep a token file in it.
        observation.cancel();
        if (controller) controller->shutdown();
        controller.reset();
        std::filesystem::remove_all(folder);
    }

    // Port, switch and provider are read through lambdas, so a case can change them after this
    // call; random is handed over here and must be set before. A second call acts as the next
    // launch: it shares the secrets and folder of the first. Shut the old controller down before
    // that.
    MCPController& make() {
        LoopbackListener::Options options;
        options.receiveDeadline = 2s;
        controller = MCPController::make(MCPController::Services{
            loop, workers, secrets, folder, log, [this] { return port; }, [this] { return enabled; },
            [this] { return provider; }, random, options});
        // Observing does not report the present value: statuses stays empty until the first change
        // is published.
        observation = controller->status.observe([this](const Status& status) { statuses.push_back(status); });
        return *controller;
    }

    bool runUntil(const std::function<bool()>& condition) { return loop.runUntil(condition, 5s); }
    // Compares the kind only, so failure messages need their own check. It can wait for running
    // again after a restart because start publishes off and starting before it returns.
    bool runUntilStatus(Status::Kind kind) {
        return runUntil([&] { return controller->status.get().kind == kind; });
    }
    std::optional<std::string> stored() { return secrets->read("mcp-token"); }
    // Waits for the token strand to store what is published.
    bool storedMatchesPublished() {
        // Reads both sides again on each try. A missing entry is nullopt, which equals no string,
        // so it does not match an empty token either.
        return eventually([&] { return stored() == controller->token.get(); });
    }
    // Needs a running listener, as listeningPort is 0 without one. The loop is not pumped while
    // this blocks, so the answer has to come from other threads.
    std::optional<std::string> request(const std::string& token, const char* body) {
        TestClient client(controller->listeningPort());
        client.send(TestClient::post(controller->listeningPort(), token, body));
        return client.readToEnd();
    }

    static inline int serial = 0;
    ManualLoop loop;
    ThreadWorkers workers{2, 1};
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    std::shared_ptr<FakeToolProvider> provider = std::make_shared<FakeToolProvider>();
    FakeSystemLog log;
    std::filesystem::path folder;
    // Signed and wider than a port, so that cases can set -1 or 65536.
    std::int64_t port = 0;
    bool enabled = true;
    MCPController::RandomSource random = MCPController::secureRandomBytes;
    std::shared_ptr<MCPController> controller;
    Observation observation;
    // Repeats are kept too: off is recorded even when the service was already off.
    std::vector<Status> statuses;
};

struct ControllerCase {
    const char* name;
    // Gets a fixture without a controller, so a case can prepare settings and stores before it
    // calls make.
    std::function<void(ControllerFixture&)> check;
};

const Status kOff = Status::off(), kStarting = Status::starting(), kRunning = Status::running();

const std::vector<ControllerCase>& controllerCases() {
    static const std::vector<ControllerCase> cases = {
        {"ports outside 1024 to 65535 are refused",
         [](ControllerFixture& f) {
             f.make();
             // 1023 and 65536 are the nearest values outside the range. The failure is there as
             // soon as start returns, with no turn of the loop.
             for (std::int64_t port : {1023, 65536, 0, -1}) {
                 f.port = port;
                 f.controller->start();
                 EXPECT_EQ(f.controller->status.get(), Status::failed("Choose a port from 1024 to 65535.")) << port;
             }
             // The limits themselves are accepted. Stopping before the loop is pumped means the
             // case needs no real listener on either port.
             for (std::int64_t port : {1024, 65535}) {
                 f.port = port;
                 f.controller->start();
                 EXPECT_EQ(f.controller->status.get(), kStarting) << port;
                 f.controller->stop();
             }
         }},
        {"a port held elsewhere fails with its number",
         [](ControllerFixture& f) {
             // Stays open to the end of the case, so the controller's bind meets a port in use.
             HeldPort held;
             f.port = held.port;
             f.make().start();
             ASSERT_TRUE(f.runUntilStatus(Status::Kind::failed));
             std::string message = "Port " + std::to_string(held.port) + " is already in use. Choose another port.";
             // The range check passes, so starting is published first; the failed bind is reported
             // later, through the loop.
             EXPECT_EQ(f.statuses, (std::vector<Status>{kOff, kStarting, Status::failed(message)}));
             EXPECT_EQ(f.controller->listeningPort(), 0);
         }},
        {"turned off while the token loads: no listener",
         [](ControllerFixture& f) {
             f.make().start();
             // The loop has not been pumped since start, so the token load is still unfinished
             // from the controller's side.
             f.enabled = false;
             f.controller->stop();
             // A published token shows that the load did finish after the stop; the extra turn of
             // the loop then gives a late listener its chance to appear.
             ASSERT_TRUE(f.runUntil([&] { return !f.controller->token.get().empty(); }));
             f.loop.runPending();
             EXPECT_EQ(f.statuses, (std::vector<Status>{kOff, kStarting, kOff}));
             EXPECT_EQ(f.controller->listeningPort(), 0);
             // TestClient throws when it cannot connect, which shows from outside that nothing
             // listens on the port.
             EXPECT_THROW(TestClient client(static_cast<std::uint16_t>(f.port)), std::runtime_error);
         }},
        {"two starts in a row leave one listener; a replaced one changes nothing",
         [](ControllerFixture& f) {
             f.make().start();
             f.controller->start();
             ASSERT_TRUE(f.runUntilStatus(Status::Kind::running));
             // Each start publishes off and then starting, so two starts give two pairs, and only
             // the second goes on to running.
             EXPECT_EQ(f.statuses, (std::vector<Status>{kOff, kStarting, kOff, kStarting, kRunning}));
             // A restart right after the listen: the first listener's ready must not count.
             f.controller->start();
             // Drops the off and starting of the start just above, so what follows belongs to the
             // last one alone.
             f.statuses.clear();
             f.controller->start();
             ASSERT_TRUE(f.runUntilStatus(Status::Kind::running));
             // A late ready from a replaced listener would add a further status here.
             f.loop.runPending();
             EXPECT_EQ(f.statuses, (std::vector<Status>{kOff, kStarting, kRunning}));
             EXPECT_EQ(statusOf(f.request(f.controller->token.get(), kListTools).value_or("")), 200);
         }},
        {"a restart on the same port after served requests binds at once",
         [](ControllerFixture& f) {
             f.make().start();
             ASSERT_TRUE(f.runUntilStatus(Status::Kind::running));
             // Served connections can linger in TIME_WAIT on the listener's port after they close,
             // and that can make a plain bind to the same port fail.
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(statusOf(f.request(f.controller->token.get(), kListTools).value_or("")), 200);
             f.statuses.clear();
             f.controller->start();
             ASSERT_TRUE(f.runUntilStatus(Status::Kind::running));
             // No failed state in between: the new listener gets the port without a retry that
             // shows.
             EXPECT_EQ(f.statuses, (std::vector<Status>{kOff, kStarting, kRunning}));
             EXPECT_EQ(f.controller->listeningPort(), f.port);
         }},
        {"a reset while off stores the token and starts nothing",
         [](ControllerFixture& f) {
             f.make().resetToken();
             // The new token is published before resetToken returns, while the write to the store
             // follows on a worker, hence the wait in the next check.
             EXPECT_TRUE(MCPTokenStore::isWellFormed(f.controller->token.get()));
             EXPECT_TRUE(f.storedMatchesPublished());
             f.loop.runPending();
             EXPECT_EQ(f.controller->status.get(), kOff);
             EXPECT_TRUE(f.statuses.empty());
         }},
        {"a reset while running restarts; the old token gets 401",
         [](ControllerFixture& f) {
             f.make().start();
             ASSERT_TRUE(f.runUntilStatus(Status::Kind::running));
             // A copy, since the reset replaces the published value.
             std::string old = f.controller->token.get();
             f.controller->resetToken();
             ASSERT_NE(f.controller->token.get(), old);
             // The reset has already moved the status away from running, so this waits for the new
             // listener.
             ASSERT_TRUE(f.runUntilStatus(Status::Kind::running));
             EXPECT_EQ(statusOf(f.request(old, kListTools).value_or("")), 401);
             EXPECT_EQ(statusOf(f.request(f.controller->token.get(), kListTools).value_or("")), 200);
             EXPECT_TRUE(f.storedMatchesPublished());
         }},
        {"a reset during the load: published, served and stored token are one",
         [](ControllerFixture& f) {
             f.make().start();
             // Comes before the loop is pumped, so the load's own result arrives after the reset
             // and must not replace its token.
             f.controller->resetToken();
             std::string reset = f.controller->token.get();
             ASSERT_TRUE(f.runUntilStatus(Status::Kind::running));
             EXPECT_EQ(f.controller->token.get(), reset);
             EXPECT_EQ(statusOf(f.request(reset, kListTools).value_or("")), 200);
             EXPECT_TRUE(f.storedMatchesPublished());
         }},
        {"a stored token that is not 43 base64url characters is replaced",
         [](ControllerFixture& f) {
             // The value comes first and the name second. Five characters instead of 43, so the
             // token counts as malformed.
             f.secrets->write("short", "mcp-token");
             f.make().start();
             ASSERT_TRUE(f.runUntilStatus(Status::Kind::running));
             EXPECT_TRUE(MCPTokenStore::isWellFormed(f.controller->token.get()));
             EXPECT_TRUE(f.storedMatchesPublished());
         }},
        {"a stored token is served",
         [](ControllerFixture& f) {
             f.secrets->write(kToken, "mcp-token");
             f.make().start();
             ASSERT_TRUE(f.runUntilStatus(Status::Kind::running));
             EXPECT_EQ(f.controller->token.get(), kToken);
         }},
        {"a failing random source fails the start; nothing stored, no listener",
         [](ControllerFixture& f) {
             // Set before make, which hands the source over. The store is empty, so start has to
             // generate a token and meets the exception, whose text becomes the failure message.
             f.random = [](std::size_t) -> std::string { throw std::runtime_error("The random source failed."); };
             f.make().start();
             ASSERT_TRUE(f.runUntilStatus(Status::Kind::failed));
             EXPECT_EQ(f.controller->status.get(), Status::failed("The random source failed."));
             EXPECT_EQ(f.stored(), std::nullopt);
             EXPECT_EQ(f.controller->token.get(), "");
             EXPECT_EQ(f.controller->listeningPort(), 0);
             // A reset meets the same exception and must not let it out; the token stays empty.
             f.controller->resetToken();
             EXPECT_EQ(f.controller->token.get(), "");
         }},
        {"a failed reset keeps the old token",
         [](ControllerFixture& f) {
             bool failing = false;
             // The flag is captured by reference, so the source can be made to fail after the
             // controller has received it.
             f.random = [&failing](std::size_t count) {
                 if (failing) throw std::runtime_error("down");
                 return MCPController::secureRandomBytes(count);
             };
             f.make().resetToken();
             std::string first = f.controller->token.get();
             failing = true;
             f.controller->resetToken();
             EXPECT_EQ(f.controller->token.get(), first);
             // The store still holds the first token too, so a failed reset changes neither side.
             EXPECT_TRUE(f.storedMatchesPublished());
         }},
        {"with the store down the token goes to a private file, read back next launch",
         [](ControllerFixture& f) {
             f.secrets->setUnreachable("no keyring");
             f.make().start();
             ASSERT_TRUE(f.runUntilStatus(Status::Kind::running));
             std::filesystem::path file = f.folder / "mcp-token";
             // The service can be running before a worker has written the file, so its arrival is
             // polled.
             ASSERT_TRUE(eventually([&] { return std::filesystem::exists(file); }));
             struct stat info {};
             ASSERT_EQ(::stat(file.c_str(), &info), 0);
             // The mask drops the file type bits and leaves the permissions: read and write for
             // the owner, nothing for group or others.
             EXPECT_EQ(info.st_mode & 0777, 0600u);
             EXPECT_EQ(info.st_uid, ::geteuid());
             std::string published = f.controller->token.get();
             // The store is still unreachable at the second make, so the same token can only have
             // come back through the file.
             f.controller->shutdown();
             f.make().start();
             ASSERT_TRUE(f.runUntilStatus(Status::Kind::running));
             EXPECT_EQ(f.controller->token.get(), published);
             // Once the store works again a reset goes there and the file goes.
             f.secrets->setUnreachable(std::nullopt);
             f.controller->resetToken();
             EXPECT_TRUE(f.storedMatchesPublished());
             EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(file); }));
         }},
        {"a token file others can write is ignored",
         [](ControllerFixture& f) {
             std::filesystem::path file = f.folder / "mcp-token";
             // 43 characters from the url alphabet (5 × 8 + 3), so the token's form gives no
             // reason to reject it. Mode 0620 adds write access for the group, and that is what
             // rules the file out.
             std::ofstream(file) << "planted_planted_planted_planted_planted_pla";
             ::chmod(file.c_str(), 0620);
             // A different token in the store, so the published one tells which source was used.
             f.secrets->write(kToken, "mcp-token");
             f.make().start();
             ASSERT_TRUE(f.runUntilStatus(Status::Kind::running));
             EXPECT_EQ(f.controller->token.get(), kToken);
         }},
        {"an app that connects twice is listed once, at the front, with the later time",
         [](ControllerFixture& f) {
             f.make().start();
             ASSERT_TRUE(f.runUntilStatus(Status::Kind::running));
             // The name goes into the JSON as it is, so an escape in it is decoded by the service.
             // The number of log lines is taken before the request, because the new line arrives
             // only when the loop is pumped.
             auto initialize = [&](const std::string& name) {
                 std::string body = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":)"
                                    R"("2025-06-18","capabilities":{},"clientInfo":{"name":")" +
                                    name + R"(","version":"2"}}})";
                 auto logged = f.log.lines.size();
                 EXPECT_EQ(statusOf(f.request(f.controller->token.get(), body.c_str()).value_or("")), 200);
                 return f.runUntil([&] { return f.log.lines.size() > logged; });
             };
             ASSERT_TRUE(initialize("probe"));
             Date first = f.controller->recentClients.get().front().date;
             // The C++ literal yields a backslash and an n, which JSON decodes to a real line feed
             // inside the name.
             ASSERT_TRUE(initialize("other\\nAI app connected: forged"));
             // Moves the manual loop's time on, so the second visit gets a later date than the
             // first.
             f.loop.advance(60);
             ASSERT_TRUE(initialize("probe"));
             const auto& clients = f.controller->recentClients.get();
             // Three connections, two names: the second probe moves its entry to the front instead
             // of adding one.
             ASSERT_EQ(clients.size(), 2u);
             EXPECT_EQ(clients[0].name, "probe");
             EXPECT_GT(clients[0].date.secondsSinceReferenceDate, first.secondsSinceReferenceDate);
             // The log, unlike the list, keeps a line for each connection.
             ASSERT_EQ(f.log.lines.size(), 3u);
             EXPECT_EQ(f.log.lines[0], "mcp: AI app connected: probe 2");
             // A name cannot forge a log line.
             EXPECT_EQ(f.log.lines[1], "mcp: AI app connected: other\\x0aAI app connected: forged 2");
         }},
        {"at launch the switch decides between start and stop",
         [](ControllerFixture& f) {
             f.enabled = false;
             f.make().applyEnabledSetting();
             // Off is published although nothing was running.
             EXPECT_EQ(f.statuses, (std::vector<Status>{kOff}));
             f.enabled = true;
             f.controller->applyEnabledSetting();
             ASSERT_TRUE(f.runUntilStatus(Status::Kind::running));
         }},
        {"url follows the port setting",
         [](ControllerFixture& f) {
             f.port = 47318;
             // No start is needed: the address is built from the setting, not from a listener's
             // port.
             EXPECT_EQ(f.make().url(), "http://127.0.0.1:47318/mcp");
         }},
    };
    return cases;
}

// An ASSERT inside a case returns from that case's lambda only, so the remaining rows still run;
// the trace names the row in each failure.
TEST(MCPControllerTest, RunsTheServiceFromTheSettings) {
    for (const ControllerCase& row : controllerCases()) {
        SCOPED_TRACE(row.name);
        ControllerFixture fixture;
        row.check(fixture);
    }
}

// 32 bytes are 256 bits: 42 full sextets and 4 bits over, which makes 43 characters without
// padding. With every byte 0xff the full sextets are 63, or _, and the last 4 bits become 111100,
// which is 60, or 8.
TEST(MCPControllerTest, TokensAre43Base64URLCharacters) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string token = MCPController::makeToken(MCPController::secureRandomBytes);
        EXPECT_TRUE(MCPTokenStore::isWellFormed(token)) << token;
        seen.insert(token);
    }
    // A repeated token would leave the set smaller than the number of rounds.
    EXPECT_EQ(seen.size(), 50u);
    // All 64 values of a sextet map into the url alphabet.
    EXPECT_EQ(MCPController::makeToken([](std::size_t n) { return std::string(n, '\xff'); }),
              std::string(42, '_') + "8");
}

}  // namespace
}  // namespace tesselwick::testing
