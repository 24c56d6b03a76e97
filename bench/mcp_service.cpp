// The MCP service under load: the loopback listener, the gate and the server,
// with a tool provider whose answers hop through a main loop on a thread of
// its own, as the app's tools do. 8 client threads each open a new connection
// per request, 10,000 requests in all. Reports requests per second and the
// 99th percentile latency.
//
// mcpServiceListGroups drives the app's board tools the same way: each request
// calls list_groups on a board of 2,000 cards in 40 groups, answered by
// TesselwickMCPTools on the loop thread. listGroupsCall times one such call
// without the network.
//
// mcpServiceToolsList and mcpServicePing send "tools/list" (the app's whole
// catalog, about 9.9 KB) and "ping" to the app's own tool provider. Each also
// drives a bare reference in the same run: one thread on epoll that reads a
// request, answers a fixed response as long as the real "tools/list" answer
// and closes; bare_ratio is ours over the bare server's requests per second.
//
// endpointPing, endpointCall and endpointToolsList, and endpointPings/10,
// endpointCalls/100 and endpointCalls/1000 (batches), hand one request at a
// time to the gate and the server on the bench's thread, answered at once by
// an echo tool (or the app's tools on a manual loop for "tools/list"), and
// make the response's bytes as a connection sends them: no network and no
// other thread, so instruction counts repeat. For callgrind, count inside
// answerThroughEndpoint alone (--toggle-collect='*answerThroughEndpoint*').
// batchElements reads a batch of 10 pings or 1,000 calls as the server does, nothing else.
//
// When node and the SDK (npm ci in bench/reference) are there, the same
// generator also drives the reference, the MCP SDK's own Streamable HTTP
// server (bench/reference/sdk-server.mjs: stateless, JSON responses, one equal
// tool), and reports its figures and the throughput ratio.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include <future>

#include "Foundation/JSONElements.h"
#include "MCP/MCPConnection.h"
#include "MCP/TesselwickMCPTools.h"
#include "Model/AppModel.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ThreadWorkers.h"
#include "Support/LoopThread.h"
#include "Support/ProgramPaths.h"
#include "Support/SeededAppModel.h"

using namespace tesselwick;
using tesselwick::testing::LoopThread;
using tesselwick::testing::SeededAppModel;

namespace {

constexpr int kClients = 8;
constexpr int kRequests = 10000;
constexpr const char* kToken = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNO_-";
constexpr const char* kCall =
    R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"echo","arguments":{"text":"hello"}}})";
constexpr const char* kToolsList = R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})";
constexpr const char* kPing = R"({"jsonrpc":"2.0","id":4,"method":"ping"})";
constexpr const char* kListGroups =
    R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"list_groups","arguments":{}}})";
constexpr int kBoardGroups = 40;
constexpr int kCardsPerGroup = 50;

SeededAppModel::Seed benchBoard() {
    SeededAppModel::Seed seed;
    seed.name = "Bench";
    seed.groups = kBoardGroups;
    seed.cardsPerGroup = kCardsPerGroup;
    seed.cardFolder = "/bench";
    return seed;
}

class MainLoopTools : public MCPToolProvider {
public:
    explicit MainLoopTools(LoopThread& loop) : loop_(loop) {}
    void tools(ToolsCompletion completion) override {
        loop_.post([completion] {
            completion({MCPTool{"echo", "Echo", "Answers its text.", JSONValue::object({{"type", "object"}}), true, false}});
        });
    }
    void call(const std::string&, const JSONValue::Object& arguments, const MCPClient&,
              CallCompletion completion) override {
        loop_.post([completion, arguments] { completion(MCPToolResult::fromJSON(JSONValue(arguments))); });
    }

private:
    LoopThread& loop_;
};

std::string request(std::uint16_t port, const std::string& body) {
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nAuthorization: Bearer " + kToken +
           "\r\nConnection: close\r\nContent-Type: application/json\r\nAccept: application/json, text/event-stream\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One request on a new connection: every byte of the answer.
std::string answerTo(std::uint16_t port, const std::string& bytes) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    std::string answer;
    char chunk[16384];
    while (ok) {
        ssize_t count = ::recv(fd, chunk, sizeof chunk, 0);
        if (count <= 0) break;
        answer.append(chunk, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return ok ? answer : std::string();
}

// One request on a new connection; false when no complete answer came.
bool exchange(std::uint16_t port, const std::string& bytes) {
    return answerTo(port, bytes).rfind("HTTP/1.1 200", 0) == 0;
}

struct LoadResult {
    double requestsPerSecond = 0;
    double p99Milliseconds = 0;
    int failures = 0;
};

LoadResult generateLoad(std::uint16_t port, const std::string& body = kCall) {
    const std::string bytes = request(port, body);
    std::vector<std::vector<double>> latencies(kClients);
    std::atomic<int> failures{0};
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            for (int i = 0; i < kRequests / kClients; ++i) {
                auto begin = std::chrono::steady_clock::now();
                if (!exchange(port, bytes)) ++failures;
                latencies[c].push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
            }
        });
    }
    for (auto& client : clients) client.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<double> all;
    for (auto& list : latencies) all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    return {kRequests / seconds, all[all.size() * 99 / 100], failures.load()};
}

// The reference server as a child process, on a free port; none without node or the SDK.
class ReferenceServer {
public:
    ReferenceServer() {
        const std::filesystem::path folder = tesselwick::testing::besideThisProgram(TESSELWICK_BENCH_REFERENCE_DIR);
        if (std::system("command -v node >/dev/null 2>&1") != 0) return;
        if (!std::filesystem::exists(folder / "node_modules/@modelcontextprotocol/sdk/package.json")) return;
        port_ = freePort();
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(ready[1], STDOUT_FILENO);
            std::string script = (folder / "sdk-server.mjs").string(), port = std::to_string(port_);
            ::execlp("node", "node", script.c_str(), port.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        char line[16] = {};
        bool started = ::read(ready[0], line, sizeof line - 1) > 0 && std::string(line).rfind("ready", 0) == 0;
        ::close(ready[0]);
        if (!started) port_ = 0;
    }
    ~ReferenceServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    std::uint16_t port() const { return port_; }

private:
    static std::uint16_t freePort() {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};


// The bare reference: one thread on epoll that reads each request to the end
// of its Content-Length body, answers one fixed response and closes. It does
// no more than any server must, so it bounds what ours can reach.
class BareServer {
public:
    explicit BareServer(std::size_t responseSize) {
        const std::string head =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: ";
        std::size_t bodySize = responseSize - head.size() - 4;
        bodySize -= std::to_string(bodySize).size();
        response_ = head + std::to_string(bodySize) + "\r\n\r\n" + std::string(bodySize, ' ');
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, SOMAXCONN);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        add(listener_, EPOLLIN);
        add(wake_, EPOLLIN);
        thread_ = std::thread([this] { run(); });
    }
    ~BareServer() {
        std::uint64_t one = 1;
        (void)!::write(wake_, &one, sizeof one);
        thread_.join();
        for (auto& [fd, connection] : connections_) ::close(fd);
        ::close(listener_);
        ::close(wake_);
        ::close(epoll_);
    }
    std::uint16_t port() const { return port_; }
    std::size_t responseSize() const { return response_.size(); }

private:
    struct Connection {
        std::string received;
        std::size_t written = 0;
        bool answering = false;
    };

    void add(int fd, std::uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.fd = fd;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    }
    void run() {
        epoll_event events[64];
        for (;;) {
            int count = epoll_wait(epoll_, events, 64, -1);
            for (int i = 0; i < count; ++i) {
                int fd = events[i].data.fd;
                if (fd == wake_) return;
                if (fd == listener_) accept();
                else if (connections_.count(fd)) serve(fd);
            }
        }
    }
    void accept() {
        for (int fd; (fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
            connections_[fd] = {};
            add(fd, EPOLLIN);
        }
    }
    void serve(int fd) {
        Connection& connection = connections_[fd];
        char chunk[16384];
        for (ssize_t count; !connection.answering && (count = ::recv(fd, chunk, sizeof chunk, 0)) != 0;) {
            if (count < 0) {
                if (errno == EAGAIN) return;
                return finish(fd);
            }
            connection.received.append(chunk, static_cast<std::size_t>(count));
            connection.answering = isComplete(connection.received);
        }
        if (!connection.answering) return finish(fd);
        while (connection.written < response_.size()) {
            ssize_t sent = ::send(fd, response_.data() + connection.written, response_.size() - connection.written,
                                  MSG_NOSIGNAL);
            if (sent < 0 && errno == EAGAIN) {
                epoll_event event{};
                event.events = EPOLLOUT;
                event.data.fd = fd;
                epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event);
                return;
            }
            if (sent < 0) break;
            connection.written += static_cast<std::size_t>(sent);
        }
        finish(fd);
    }
    void finish(int fd) {
        connections_.erase(fd);
        ::close(fd);
    }
    static bool isComplete(const std::string& request) {
        std::size_t head = request.find("\r\n\r\n");
        if (head == std::string::npos) return false;
        std::size_t length = request.find("Content-Length: ");
        std::size_t body = length < head ? std::strtoul(request.c_str() + length + 16, nullptr, 10) : 0;
        return request.size() >= head + 4 + body;
    }

    std::string response_;
    int listener_ = -1, epoll_ = -1, wake_ = -1;
    std::uint16_t port_ = 0;
    std::map<int, Connection> connections_;
    std::thread thread_;
};

// Our service with `provider`, loaded with `body`; then the bare server when
// asked, and the reference, when it is there, with `referenceBody`.
void serve(benchmark::State& state, std::shared_ptr<MCPToolProvider> provider, const std::string& body,
           const std::string& referenceBody = kCall, bool againstBare = false) {
    ThreadWorkers workers;
    auto server = std::make_shared<MCPServer>(std::move(provider), "Tesselwick", "1.0", "");
    auto budget = std::make_shared<RequestBudget>();
    auto loopback = std::make_shared<LoopbackListener>(MCPConnection::serving({}));
    std::weak_ptr<LoopbackListener> weak = loopback;
    std::uint16_t port = 0;
    auto listening = loopback->listen(
        0,
        [&, weak](LoopbackListener::ConnectionID id) {
            return std::make_unique<MCPConnection>(id, weak, MCPEndpoint{server, kToken, port}, workers, budget);
        },
        {});
    port = listening.port;
    // The bare server answers as many bytes as our real "tools/list" does.
    const std::size_t listAnswerSize = answerTo(port, request(port, kToolsList)).size();
    LoadResult ours;
    for (auto _ : state) ours = generateLoad(port, body);
    state.counters["req_per_s"] = ours.requestsPerSecond;
    state.counters["p99_ms"] = ours.p99Milliseconds;
    state.counters["failures"] = ours.failures;
    loopback->shutdown();
    if (againstBare) {
        BareServer bare(listAnswerSize);
        LoadResult baseline = generateLoad(bare.port(), body);
        state.counters["bare_req_per_s"] = baseline.requestsPerSecond;
        state.counters["bare_failures"] = baseline.failures;
        state.counters["bare_response_bytes"] = static_cast<double>(bare.responseSize());
        state.counters["bare_ratio"] = ours.requestsPerSecond / baseline.requestsPerSecond;
    }
    ReferenceServer reference;
    if (reference.port() != 0) {
        LoadResult theirs = generateLoad(reference.port(), referenceBody);
        state.counters["reference_req_per_s"] = theirs.requestsPerSecond;
        state.counters["reference_p99_ms"] = theirs.p99Milliseconds;
        state.counters["reference_failures"] = theirs.failures;
        state.counters["throughput_ratio"] = ours.requestsPerSecond / theirs.requestsPerSecond;
    } else {
        state.SetLabel("no reference: node or the SDK (npm ci in bench/reference) is missing");
    }
}

void mcpService(benchmark::State& state) {
    LoopThread loop;
    serve(state, std::make_shared<MainLoopTools>(loop), kCall);
}

// The app's own tools over the bench board; "tools/list" and "ping" never reach the board.
void serveAppTools(benchmark::State& state, const std::string& body) {
    auto loop = std::make_shared<LoopThread>();
    std::unique_ptr<SeededAppModel> board;
    loop->runAndWait([&] { board = std::make_unique<SeededAppModel>(loop, benchBoard()); });
    serve(state, TesselwickMCPTools::make(*board->model, loop), body, body, true);
    loop->runAndWait([&] { board.reset(); });
}

void mcpServiceToolsList(benchmark::State& state) { serveAppTools(state, kToolsList); }

void mcpServicePing(benchmark::State& state) { serveAppTools(state, kPing); }

void mcpServiceListGroups(benchmark::State& state) {
    auto loop = std::make_shared<LoopThread>();
    std::unique_ptr<SeededAppModel> board;
    loop->runAndWait([&] { board = std::make_unique<SeededAppModel>(loop, benchBoard()); });
    serve(state, TesselwickMCPTools::make(*board->model, loop), kListGroups);
    // The model belongs to the loop's thread.
    loop->runAndWait([&] { board.reset(); });
}

void listGroupsCall(benchmark::State& state) {
    auto loop = std::make_shared<ManualLoop>();
    SeededAppModel board(loop, benchBoard());
    auto tools = TesselwickMCPTools::make(*board.model, loop);
    loop->advance(1);
    std::size_t bytes = 0;
    for (auto _ : state) {
        tools->call("list_groups", {}, MCPClient{"bench", std::nullopt},
                    [&bytes](std::optional<MCPToolResult> result) {
                        if (result) bytes = result->text.size();
                    });
        loop->runPending();
    }
    state.counters["answer_bytes"] = static_cast<double>(bytes);
}

// Echoes its arguments at once, on the caller's thread.
class InstantTools : public MCPToolProvider {
public:
    void tools(ToolsCompletion completion) override {
        completion({MCPTool{"echo", "Echo", "Answers its text.", JSONValue::object({{"type", "object"}}), true, false}});
    }
    void call(const std::string&, const JSONValue::Object& arguments, const MCPClient&,
              CallCompletion completion) override {
        completion(MCPToolResult::fromJSON(JSONValue(arguments)));
    }
};

constexpr std::uint16_t kEndpointPort = 8765;

// `count` copies of `message`, numbered from 1 through the "id" it starts with.
std::string batchOf(int count, const std::string& message) {
    const std::string head = R"({"jsonrpc":"2.0","id":)";
    const std::string rest = message.substr(message.find(',', head.size()));
    std::string body = "[";
    for (int i = 1; i <= count; ++i) body += (i > 1 ? "," : "") + head + std::to_string(i) + rest;
    return body + "]";
}

HTTPRequest endpointRequest(const std::string& body) {
    return HTTPRequest("POST", "/mcp",
                       {{"Host", "127.0.0.1:" + std::to_string(kEndpointPort)},
                        {"Authorization", std::string("Bearer ") + kToken},
                        {"Content-Type", "application/json"},
                        {"Accept", "application/json, text/event-stream"}},
                       body);
}

// One request's way through the endpoint to the bytes a connection writes;
// the request is handed over as the connection hands it.
std::size_t answer(const MCPEndpoint& endpoint, HTTPRequest request, ManualLoop* loop) {
    std::size_t bytes = 0;
    endpoint.respond(
        std::make_shared<const HTTPRequest>(std::move(request)),
        [&bytes](HTTPResponse response) { bytes = std::move(response).serialized().size(); }, {});
    if (loop) loop->runPending();
    return bytes;
}

// The requests timed, and alone counted by callgrind.
[[gnu::noinline]] std::size_t answerThroughEndpoint(const MCPEndpoint& endpoint, HTTPRequest request,
                                                    ManualLoop* loop) {
    return answer(endpoint, std::move(request), loop);
}

void answerRequests(benchmark::State& state, std::shared_ptr<MCPToolProvider> provider, const std::string& body,
                    ManualLoop* loop = nullptr) {
    MCPEndpoint endpoint{std::make_shared<MCPServer>(std::move(provider), "Tesselwick", "1.0", ""), kToken,
                         kEndpointPort};
    const HTTPRequest request = endpointRequest(body);
    // Once first, as a running app has: the server keeps what its first answers make.
    std::size_t bytes = answer(endpoint, request, loop);
    for (auto _ : state) bytes = answerThroughEndpoint(endpoint, request, loop);
    state.counters["response_bytes"] = static_cast<double>(bytes);
}

void endpointPing(benchmark::State& state) { answerRequests(state, std::make_shared<InstantTools>(), kPing); }

void endpointCall(benchmark::State& state) { answerRequests(state, std::make_shared<InstantTools>(), kCall); }

void endpointPings(benchmark::State& state) {
    answerRequests(state, std::make_shared<InstantTools>(), batchOf(static_cast<int>(state.range(0)), kPing));
}

void endpointCalls(benchmark::State& state) {
    answerRequests(state, std::make_shared<InstantTools>(), batchOf(static_cast<int>(state.range(0)), kCall));
}

// The app's whole catalog; the board it is over does not matter.
void endpointToolsList(benchmark::State& state) {
    auto loop = std::make_shared<ManualLoop>();
    SeededAppModel board(loop, SeededAppModel::Seed{});
    loop->advance(1);
    answerRequests(state, TesselwickMCPTools::make(*board.model, loop), kToolsList, loop.get());
}

void batchElements(benchmark::State& state, int messages, const char* message) {
    const std::string body = batchOf(messages, message);
    std::size_t count = 0;
    for (auto _ : state) {
        count = 0;
        JSONElements elements(body);
        while (std::optional<JSONValue> element = elements.next()) count += element->objectValue() != nullptr;
    }
    state.counters["elements"] = static_cast<double>(count);
}

}  // namespace

BENCHMARK(endpointPing);
BENCHMARK(endpointCall);
BENCHMARK(endpointToolsList);
BENCHMARK(endpointPings)->Arg(10);
BENCHMARK(endpointCalls)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(batchElements, pings10, 10, kPing);
BENCHMARK_CAPTURE(batchElements, calls1000, 1000, kCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(mcpService)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(mcpServiceToolsList)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(mcpServicePing)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(mcpServiceListGroups)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(listGroupsCall)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
