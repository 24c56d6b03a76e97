// The service's memory under large answers built side by side, with the app's
// own tools on a board of 3,000 cards and as many workers as this machine has
// cores. Resident sizes are read from /proc, so these run alone.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include "App/MCP/RawSocket.h"
#include "App/MCP/ResidentMemory.h"
#include "App/MCP/ServiceFixtures.h"
#include "App/MCP/TestClient.h"
#include "MCP/MCPConnection.h"
#include "MCP/TesselwickMCPTools.h"
#include "Model/AppModel.h"
#include "Runtime/ThreadWorkers.h"
#include "Support/LoopThread.h"
#include "Support/SeededAppModel.h"

namespace tesselwick::testing {
namespace {

using namespace std::chrono_literals;

std::string megabytes(std::size_t bytes) { return std::to_string(bytes / kMB) + " MB"; }

bool asksToRetry(std::string_view response) {
    return response.substr(0, response.find("\r\n\r\n")).find("\r\nRetry-After: 1\r\n") != std::string_view::npos;
}

// Everything until the server closes, waiting at most `limit` for each part.
std::string readAll(int fd, std::chrono::milliseconds limit) {
    std::string all;
    std::vector<char> chunk(1 << 20);
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, static_cast<int>(limit.count())) == 1) {
        const ssize_t count = ::recv(fd, chunk.data(), chunk.size(), 0);
        if (count <= 0) break;
        all.append(chunk.data(), static_cast<std::size_t>(count));
    }
    return all;
}

// A board of 60 groups of 50 cards over one source folder.
SeededAppModel::Seed seededBoard() {
    SeededAppModel::Seed seed;
    seed.groups = 60;
    seed.cardsPerGroup = 50;
    seed.cardFolderIsSource = true;
    return seed;
}

// The app's service as the controller sets it up: its tools, its reply limit,
// one budget and the machine's own worker pools.
class AppServiceTest : public ::testing::Test {
protected:
    void SetUp() override { serve({}); }

    void serve(LoopbackListener::Options options) {
        loop->runAndWait([&] { board = std::make_unique<SeededAppModel>(loop, seededBoard()); });
        server = std::make_shared<MCPServer>(TesselwickMCPTools::make(*board->model, loop), "Tesselwick", "1.0", "");
        server->limitReplies(RequestBudget::kDefaultLimit);
        loopback = std::make_shared<LoopbackListener>(MCPConnection::serving(options));
        std::weak_ptr<LoopbackListener> weak = loopback;
        port = loopback
                   ->listen(0,
                            [this, weak](LoopbackListener::ConnectionID id) {
                                return std::make_unique<MCPConnection>(id, weak, MCPEndpoint{server, kToken, port},
                                                                       workers, budget);
                            },
                            {})
                   .port;
        // The first answers make what every later one reuses: the pools'
        // arenas, the board's records, the catalog.
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(statusOf(answer(post(listBoardsBatch(2000)))), 200);
        }
    }

    // Tool calls still queued reach the board until every request in hand is
    // answered: the service stops first, and the board goes once the loop
    // has run them all.
    void TearDown() override {
        loopback->shutdown();
        std::weak_ptr<MCPServer> served = server;
        server.reset();
        if (!eventually([&] { return served.expired(); }, 300s)) {
            ADD_FAILURE() << "requests still running: the board is left";
            (void)board.release();
            return;
        }
        loop->runAndWait([&] { board.reset(); });
    }

    std::string post(std::string_view body) const { return TestClient::post(port, kToken, body); }

    // Waits for the whole answer however long it takes: a batch of thousands
    // of calls is answered only once all have run on the one main loop, side
    // by side with the other clients' batches, which takes as long as the
    // machine is busy.
    std::string answer(const std::string& request) const {
        TestClient client(port, TestClient::Patience::untilClosed);
        client.send(request);
        return client.readToEnd().value_or("");
    }

    // `count` "list_boards" calls in one batch: some 80 bytes each, each
    // answered by about 300.
    static std::string listBoardsBatch(std::size_t count) {
        std::string body = "[";
        for (std::size_t id = 1; id <= count; ++id) {
            body += (id > 1 ? "," : "");
            body += R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
                    R"(,"method":"tools/call","params":{"name":"list_boards"}})";
        }
        return body + "]";
    }

    // A batch led by a "rename_group" of "Group <n>" to "Client <n>" (id 0),
    // then `count` "list_boards" calls.
    static std::string renameThenListBatch(int n, std::size_t count) {
        std::string batch = listBoardsBatch(count);
        const std::string rename = R"({"jsonrpc":"2.0","id":0,"method":"tools/call","params":{"name":"rename_group",)"
                                   R"("arguments":{"group":"Group )" + std::to_string(n) + R"(","name":"Client )" +
                                   std::to_string(n) + R"("}}},)";
        return batch.insert(1, rename);
    }

    // `count` "tools/list" requests: some 46 bytes each, each answered by about 10 KB.
    static std::string toolsListBatch(std::size_t count) {
        std::string body = "[";
        for (std::size_t id = 1; id <= count; ++id) {
            body += (id > 1 ? "," : "");
            body += R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/list"})";
        }
        return body + "]";
    }

    std::shared_ptr<LoopThread> loop = std::make_shared<LoopThread>();
    std::unique_ptr<SeededAppModel> board;
    ThreadWorkers workers;
    std::shared_ptr<MCPServer> server;
    std::shared_ptr<RequestBudget> budget = std::make_shared<RequestBudget>();
    std::shared_ptr<LoopbackListener> loopback;
    std::uint16_t port = 0;
};

class NeverReadingClientsTest : public AppServiceTest {
protected:
    void SetUp() override {
        LoopbackListener::Options options;
        options.sendDeadline = 1s;
        serve(options);
    }
};

// Eight clients send batches of 50,000 calls at once and never read. Whatever
// the number of workers, the answers being built count in the budget as they
// grow: what the service holds stays within it and a fixed margin, and the
// memory comes back once the connections are closed.
TEST_F(NeverReadingClientsTest, HoldWithinTheBudgetAndGiveTheMemoryBack) {
    const std::string request = post(listBoardsBatch(50000));
    ASSERT_LE(bodyOf(request).size(), MCPConnection::kMaxBodyBytes);
    const std::size_t start = residentBytes();
    std::size_t peak = start;
    std::vector<int> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(connectedSocket(port));
        ASSERT_GE(clients.back(), 0);
        ASSERT_TRUE(sendAll(clients.back(), request));
    }
    const auto sent = std::chrono::steady_clock::now();
    bool closed = false;
    while (!closed && std::chrono::steady_clock::now() - sent < 120s) {
        peak = std::max(peak, residentBytes());
        closed = loopback->connectionCount() == 0;
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(closed) << loopback->connectionCount() << " still open";
    ASSERT_TRUE(eventually([&] { return budget->held() == 0; }, 120s));  // a guard against a hold kept for good
    std::map<int, int> statuses;
    for (int fd : clients) {
        char head[256] = {};
        ::recv(fd, head, sizeof head - 1, MSG_DONTWAIT);
        ++statuses[statusOf(head)];
        if (statusOf(head) == 503) {
            EXPECT_TRUE(asksToRetry(head)) << head;
        }
        ::close(fd);
    }
    EXPECT_EQ(statuses[200] + statuses[503], 8) << "200: " << statuses[200] << ", 503: " << statuses[503];
    EXPECT_LE(peak - start, RequestBudget::kDefaultLimit + 100 * kMB) << "peak rise " << megabytes(peak - start);
    RecordProperty("peak_rise_mb", static_cast<int>((peak - start) / kMB));
    std::this_thread::sleep_for(5s);
    const std::size_t end = residentBytes();
    RecordProperty("kept_mb", static_cast<int>(end > start ? (end - start) / kMB : 0));
    EXPECT_LE(end, start + 10 * kMB) << "kept " << megabytes(end > start ? end - start : 0);
}

// While never-read answers hold the budget, a small request whose answer is
// large (twelve "tools/list", some 120 KB) is answered, or told busy with a
// Retry-After; never refused as too large once it ran. An answer cut short
// names the requests it did not run.
TEST_F(NeverReadingClientsTest, ASmallRequestWhileTheBudgetIsHeldIsAnsweredOrToldBusy) {
    const std::string request = post(listBoardsBatch(50000));
    std::vector<int> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(connectedSocket(port));
        ASSERT_GE(clients.back(), 0);
        ASSERT_TRUE(sendAll(clients.back(), request));
    }
    ASSERT_TRUE(eventually([&] { return budget->held() > RequestBudget::kDefaultLimit * 7 / 8; }, 60s))
        << megabytes(budget->held()) << " held";
    // Whatever room they leave is taken too, but for the request's own bytes.
    RequestBudget::Hold rest(budget);
    constexpr std::size_t kLeft = 16384;
    for (std::size_t held = budget->held(); held + kLeft < RequestBudget::kDefaultLimit; held = budget->held()) {
        if (rest.resize(rest.bytes() + RequestBudget::kDefaultLimit - kLeft - held)) break;
    }
    const std::string got = answer(post(toolsListBatch(12)));
    rest.release();
    RecordProperty("answered_status", statusOf(got));
    if (statusOf(got) == 503) {
        EXPECT_TRUE(asksToRetry(got)) << got;
    } else {
        ASSERT_EQ(statusOf(got), 200) << got.substr(0, 200);
        const JSONValue elements = JSONValue::decode(bodyOf(got));
        ASSERT_NE(elements.arrayValue(), nullptr);
        ASSERT_EQ(elements.arrayValue()->size(), 12u);
        std::size_t ran = 0;
        for (const JSONValue& element : *elements.arrayValue()) {
            if (element["result"]) {
                EXPECT_EQ(ran++, std::size_t(*element["id"]->intValue() - 1));
            } else {
                EXPECT_EQ((*element["error"])["message"]->stringValue(), MCPServer::kNotRunMessage);
            }
        }
        RecordProperty("ran", static_cast<int>(ran));
    }
    for (int fd : clients) ::close(fd);
    EXPECT_TRUE(eventually([&] { return loopback->connectionCount() == 0; }, 120s));
}

// Eight clients send a batch of 50,000 calls at once, each led by a change of
// its own, and read their answers. Each is answered or told busy with a
// Retry-After, never refused as too large: one told busy ran nothing; one
// answered ran its change and names, in place, each call it did not run.
TEST_F(AppServiceTest, BatchesPastTheBudgetAreAnsweredOrToldBusyBeforeRunning) {
    std::vector<std::string> requests;
    for (int n = 0; n < 8; ++n) {
        requests.push_back(post(renameThenListBatch(n, 49990)));
        ASSERT_LE(bodyOf(requests.back()).size(), MCPConnection::kMaxBodyBytes);
    }
    const std::size_t start = residentBytes();
    std::atomic<std::size_t> peak = start;
    std::vector<std::string> answers(8);
    std::atomic<int> reading = 8;
    std::vector<std::thread> clients;
    for (int n = 0; n < 8; ++n) {
        clients.emplace_back([&, n] {
            const int fd = connectedSocket(port);
            sendAll(fd, requests[n]);
            answers[n] = readAll(fd, 120s);
            ::close(fd);
            --reading;
        });
    }
    while (reading > 0) {
        peak = std::max(peak.load(), residentBytes());
        std::this_thread::sleep_for(10ms);
    }
    for (std::thread& client : clients) client.join();
    EXPECT_LE(peak - start, RequestBudget::kDefaultLimit + 100 * kMB) << "peak rise " << megabytes(peak - start);
    RecordProperty("peak_rise_mb", static_cast<int>((peak - start) / kMB));

    const std::string groups = bodyOf(answer(
        post(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_groups","arguments":{}}})")));
    ASSERT_NE(groups.find("Group 9"), std::string::npos) << groups.substr(0, 300);
    std::map<int, int> statuses;
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        const std::string& got = answers[n];
        const bool renamed = groups.find("Client " + std::to_string(n)) != std::string::npos;
        ++statuses[statusOf(got)];
        if (statusOf(got) == 503) {
            EXPECT_TRUE(asksToRetry(got)) << got;
            EXPECT_FALSE(renamed);
            continue;
        }
        ASSERT_EQ(statusOf(got), 200) << got.substr(0, 200);
        EXPECT_TRUE(renamed);
        const JSONValue elements = JSONValue::decode(bodyOf(got));
        ASSERT_NE(elements.arrayValue(), nullptr);
        ASSERT_EQ(elements.arrayValue()->size(), 49991u);
        // Those that ran, then those that did not.
        bool cut = false;
        std::size_t notRun = 0;
        for (std::size_t i = 0; i < elements.arrayValue()->size(); ++i) {
            const JSONValue& element = (*elements.arrayValue())[i];
            ASSERT_EQ(element["id"]->intValue(), std::int64_t(i)) << i;
            const JSONValue* error = element["error"];
            cut = cut || error;
            if (cut) {
                ASSERT_TRUE(error && (*error)["message"]->stringValue() == MCPServer::kNotRunMessage) << i;
                ++notRun;
            } else {
                ASSERT_NE(element["result"], nullptr) << i;
            }
        }
        RecordProperty("not_run_" + std::to_string(n), static_cast<int>(notRun));
    }
    EXPECT_EQ(statuses[200] + statuses[503], 8) << "200: " << statuses[200] << ", 503: " << statuses[503]
                                                << ", 413: " << statuses[413];
}

// Three large answers read at once, twice: each arrives whole, the same as
// when asked alone, and the memory comes back afterwards.
TEST_F(AppServiceTest, LargeAnswersReadSideBySideGiveTheirMemoryBack) {
    const std::string request = post(listBoardsBatch(30000));
    const std::string alone = bodyOf(answer(request));
    ASSERT_GT(alone.size(), 5 * kMB);
    std::this_thread::sleep_for(1s);
    const std::size_t start = residentBytes();
    for (int round = 0; round < 2; ++round) {
        std::vector<std::string> answers(3);
        std::vector<std::thread> readers;
        for (std::string& into : answers) {
            readers.emplace_back([&] { into = answer(request); });
        }
        for (std::thread& reader : readers) reader.join();
        for (const std::string& got : answers) {
            ASSERT_EQ(statusOf(got), 200) << "round " << round;
            EXPECT_TRUE(bodyOf(got) == alone) << "round " << round;
        }
    }
    ASSERT_TRUE(eventually([&] { return budget->held() == 0; }, 120s));  // a guard against a hold kept for good
    std::this_thread::sleep_for(5s);
    const std::size_t end = residentBytes();
    RecordProperty("kept_mb", static_cast<int>(end > start ? (end - start) / kMB : 0));
    EXPECT_LE(end, start + 10 * kMB) << "kept " << megabytes(end > start ? end - start : 0);
}

}  // namespace
}  // namespace tesselwick::testing
