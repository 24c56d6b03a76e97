/*
 * Drives the server over real loopback sockets and checks what it answers, when it closes and how
 * it behaves at its limits. Most exchanges are rows of a table, each with a script for the client
 * and the expected status, run one by one against a new Service. Reading up to the end of the
 * stream works as a way to collect an answer because the server closes after one response.
 * Separate tests cover the memory budget for answers, the limit on connections and the lack of
 * free descriptors.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "App/MCP/LoopbackService.h"
#include "App/MCP/ServiceFixtures.h"
#include "App/MCP/TestClient.h"

namespace tesselwick {

// GoogleTest finds this through the namespace of its argument, so it has to stand in tesselwick,
// outside the testing namespace.
void PrintTo(MCPServer::Room room, std::ostream* out) {
    *out << (room == MCPServer::Room::taken ? "taken" : room == MCPServer::Room::busy ? "busy" : "never");
}

}  // namespace tesselwick

namespace tesselwick::testing {
namespace {

using namespace std::chrono_literals;

// The options and the flag set up the Service for a row. When play gives no value, the connection
// did not end cleanly. The text in bodyHas is looked for only when a response is expected.
struct ConnectionCase {
    const char* name;
    LoopbackListener::Options options;
    bool toolsAnswerAtOnce;
    // Plays the client's part; gives every byte the server sent before closing.
    std::function<std::optional<std::string>(Service&, TestClient&)> play;
    int status;  // 0: closed without a response
    const char* bodyHas;
};

LoopbackListener::Options shortDeadline() {
    LoopbackListener::Options options;
    // Short, because some rows have to wait for this deadline to pass.
    options.receiveDeadline = 300ms;
    return options;
}

std::optional<std::string> sendAndRead(TestClient& client, const std::string& bytes) {
    client.send(bytes);
    return client.readToEnd();
}

const std::vector<ConnectionCase>& connectionCases() {
    static const std::vector<ConnectionCase> cases = {
        {"silent client is closed at the deadline", shortDeadline(), true,
         [](Service&, TestClient& client) { return client.readToEnd(); }, 0, ""},
        {"one request answered", shortDeadline(), true,
         [](Service& s, TestClient& client) { return sendAndRead(client, s.post(kInitialize)); }, 200, "\"serverInfo\""},
        {"request in one-byte packets", shortDeadline(), true,
         [](Service& s, TestClient& client) {
             // The request may arrive in many small reads, so the server has to keep its partial
             // state between them.
             for (char c : s.post(kListTools)) client.send(std::string(1, c));
             return client.readToEnd();
         },
         200, "\"echo\""},
        {"100-continue once, then the answer", shortDeadline(), true,
         [](Service& s, TestClient& client) -> std::optional<std::string> {
             std::string request = s.post(kListTools, "Expect: 100-continue\r\n");
             // The 4 takes in the blank line that ends the headers, so the first part sent is a
             // complete header block without its body.
             std::size_t head = request.find("\r\n\r\n") + 4;
             client.send(request.substr(0, head));
             std::string interim = client.readSome();
             // The body is still held back here, so the interim response must come from the
             // headers alone. On a mismatch the returned text makes the row's checks fail and is
             // printed by them.
             if (interim != "HTTP/1.1 100 Continue\r\n\r\n") return "unexpected interim: " + interim;
             client.send(request.substr(head));
             return client.readToEnd();
         },
         200, "\"tools\""},
        {"header block beyond 16384 bytes", shortDeadline(), true,
         [](Service&, TestClient& client) {
             // The header block is never finished, so the refusal has to come from the bytes
             // received so far, not from a completed request.
             return sendAndRead(client, "POST /mcp HTTP/1.1\r\nX-Long: " + std::string(17000, 'a'));
         },
         431, "Bad request"},
        {"body declared beyond 4 MiB", shortDeadline(), true,
         [](Service& s, TestClient& client) {
             // One byte more than 4 MiB, which is 4194304. No body follows, so the declared length
             // alone must lead to the 413. The request has no token either, which shows that the
             // size is judged before the token.
             return sendAndRead(client, "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(s.port) +
                                            "\r\nContent-Length: 4194305\r\n\r\n");
         },
         413, "Bad request"},
        {"endless chunk-size line", shortDeadline(), true,
         [](Service& s, TestClient& client) {
             // Everything after the semicolon is a chunk extension whose line never ends. The
             // server must give up on it instead of collecting more.
             return sendAndRead(client, "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(s.port) +
                                            "\r\nTransfer-Encoding: chunked\r\n\r\n1;" + std::string(17000, 'x'));
         },
         400, "Bad request"},
        {"malformed request line", shortDeadline(), true,
         [](Service&, TestClient& client) { return sendAndRead(client, "NONSENSE\r\n\r\n"); }, 400, "Bad request"},
        {"two requests back to back get one answer", shortDeadline(), true,
         [](Service& s, TestClient& client) -> std::optional<std::string> {
             auto all = sendAndRead(client, s.post(kListTools) + s.post(kInitialize));
             // Searching from index 1 skips the start of the first response, so a match means that
             // a second one followed. The answer kept must be the one to the tool list, which was
             // sent first.
             if (all && all->find("HTTP/1.1", 1) != std::string::npos) return "two responses";
             return all;
         },
         200, "\"tools\""},
        {"half-closed after a complete request", shortDeadline(), true,
         [](Service& s, TestClient& client) {
             client.send(s.post(kListTools));
             // Ends only the client's sending side. The client can still receive, so the finished
             // request must be answered.
             client.shutdownWrite();
             return client.readToEnd();
         },
         200, "\"tools\""},
        {"peer closes mid-request", shortDeadline(), true,
         [](Service& s, TestClient& client) {
             std::string request = s.post(kListTools);
             // The last five bytes are held back, so the request never becomes complete and the
             // server closes without a response.
             client.send(request.substr(0, request.size() - 5));
             client.shutdownWrite();
             return client.readToEnd();
         },
         0, ""},
        {"wrong token is an ordinary 401", shortDeadline(), true,
         [](Service& s, TestClient& client) {
             // Goes around Service::post, which would put in the right token.
             return sendAndRead(client, TestClient::post(s.port, "wrong", kListTools));
         },
         401, "Missing or wrong Tesselwick token"},
        {"a slow tool answers after the deadline", shortDeadline(), false,
         [](Service& s, TestClient& client) -> std::optional<std::string> {
             client.send(s.post(kCallEcho));
             // Once the tool has been called, the request has been received in full, and what
             // remains is waiting for the tool.
             if (!eventually([&] { return s.provider->calls().size() == 1; })) return "no call";
             // A silent connection opened later is closed at its own deadline,
             // so the first one's has passed by then.
             TestClient later(s.port);
             if (later.readToEnd() != "") return "later connection not closed";
             // Released only after the deadline has passed. That deadline limits receiving a
             // request, not the time a tool takes to answer it.
             s.provider->answerCall(0);
             return client.readToEnd();
         },
         200, "arguments"},
    };
    return cases;
}

TEST(MCPConnectionTest, ServesOneRequestPerConnection) {
    for (const ConnectionCase& row : connectionCases()) {
        SCOPED_TRACE(row.name);
        Service service(row.options, row.toolsAnswerAtOnce);
        std::optional<std::string> received;
        {
            // Lives in a block of its own, so the client's socket is gone before the connection
            // count is checked.
            TestClient client(service.port);
            received = row.play(service, client);
        }
        ASSERT_TRUE(received.has_value()) << "the connection did not end cleanly";
        if (row.status == 0) {
            EXPECT_EQ(*received, "");
        } else {
            EXPECT_EQ(statusOf(*received), row.status) << *received;
            EXPECT_NE(bodyOf(*received).find(row.bodyHas), std::string::npos) << *received;
        }
        // The server drops its connection on its own time, so the count is polled rather than read
        // once.
        EXPECT_TRUE(eventually([&] { return service.loopback->connectionCount() == 0; })) << "connection not freed";
    }
}

// The room an answer is given: within the budget, else held past it when small
// or used anyway; else never when its request and it could not fit in the
// budget alone, else busy. A refused answer holds what it held.
TEST(MCPConnectionTest, AnAnswerIsGivenRoomWithinTheBudgetOrPastItOnlyWhenItMust) {
    using Room = MCPServer::Room;
    constexpr std::size_t kLimit = std::size_t{1} << 20;
    constexpr std::size_t kSmall = MCPConnection::kSmallAnswerBytes;
    // The limit is 1048576 bytes. In the first row 1000 + 1047576 fills it exactly. The fourth row
    // asks for the same, but others hold 524288, so the answer is busy: it would fit once they let
    // go. The last row needs 1000 + 1047577, one byte too many even with nobody else, so it is
    // never.
    const struct {
        const char* name;
        std::size_t heldByOthers;
        std::size_t requestBytes;
        std::size_t bytes;
        bool anyway;
        Room room;
        std::size_t heldAfter;  // by the answer
    } cases[] = {
        {"within the budget", 0, 1000, kLimit - 1000, false, Room::taken, kLimit - 1000},
        {"small, past the budget", kLimit, 1000, kSmall, false, Room::taken, kSmall},
        {"used anyway, past the budget", kLimit, 1000, kSmall + 1, true, Room::taken, kSmall + 1},
        {"others hold the room", kLimit / 2, 1000, kLimit - 1000, false, Room::busy, 4096},
        {"never room with its request", 0, 1000, kLimit - 999, false, Room::never, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto budget = std::make_shared<RequestBudget>(kLimit);
        RequestBudget::Hold request(budget);
        RequestBudget::Hold others(budget);
        RequestBudget::Hold answer(budget);
        // What the answer holds before it asks for more. The new size replaces this amount and is
        // not added to it, or the first row would go 4096 bytes over the limit. A refusal leaves
        // it unchanged.
        answer.force(4096);
        request.force(c.requestBytes);
        others.force(c.heldByOthers);
        EXPECT_EQ(MCPConnection::room(answer, c.requestBytes, c.bytes, c.anyway), c.room);
        EXPECT_EQ(answer.bytes(), c.heldAfter);
        // The total must equal the sum of the three holds, so no bytes are lost or counted twice.
        EXPECT_EQ(budget->held(), c.heldByOthers + c.requestBytes + c.heldAfter);
    }
}

// With no open connection old enough to give way, the one beyond the limit is
// told busy at once, before it sends anything.
TEST(MCPConnectionTest, TheConnectionBeyondTheLimitIsToldBusy) {
    LoopbackListener::Options options;
    options.evictionGrace = std::chrono::hours(1);
    Service service(options);
    std::vector<std::unique_ptr<TestClient>> open;
    for (int i = 0; i < 256; ++i) open.push_back(std::make_unique<TestClient>(service.port));
    // Waits until the server has taken in all 256, so that the next client is surely the one too
    // many.
    ASSERT_TRUE(eventually([&] { return service.loopback->connectionCount() == 256; }));
    TestClient refused(service.port);
    std::optional<std::string> busy = refused.readToEnd();
    ASSERT_TRUE(busy);
    EXPECT_EQ(statusOf(*busy), 503) << *busy;
    EXPECT_EQ(bodyOf(*busy), "Tesselwick is busy. Try again in a moment.");
    EXPECT_NE(busy->find("\r\nRetry-After: 1\r\n"), std::string::npos) << *busy;
    EXPECT_NE(busy->find("\r\nConnection: close\r\n"), std::string::npos);
    // The refused client was not counted, and no earlier connection was closed to make room for
    // it.
    EXPECT_EQ(service.loopback->connectionCount(), 256u);
    // The others are still served.
    open.front()->send(service.post(kListTools));
    auto answer = open.front()->readToEnd();
    ASSERT_TRUE(answer);
    EXPECT_EQ(statusOf(*answer), 200);
}

}  // namespace
}  // namespace tesselwick::testing

namespace tesselwick::testing {
namespace {

// Out of descriptors, accepting pauses instead of failing the listener; the
// waiting connection is served once descriptors are free again.
TEST(MCPConnectionTest, RunningOutOfDescriptorsPausesAccepting) {
    Service service{LoopbackListener::Options{}};
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Opened before the limit is lowered, as no new socket could be created afterwards.
    int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A duplicate gets the lowest free number, so every number below it is in use. If it is 20, a
    // limit of 20 allows only 0 to 19, all taken, and the listener cannot accept.
    int highest = ::dup(client);  // the next descriptor the listener would get
    ::close(highest);
    rlimit lowered = saved;
    lowered.rlim_cur = static_cast<rlim_t>(highest);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(service.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // This can succeed although the listener cannot accept, because the system completes the
    // handshake and keeps the connection in the listen queue.
    int connected = ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    std::string request = service.post(kListTools);
    ::send(client, request.data(), request.size(), MSG_NOSIGNAL);
    // Kept in a variable, like the results around it, and checked only after the limit is
    // restored. A check that ended the test here would leave the process without descriptors for
    // later tests.
    bool paused = eventually([&] { return service.loopback->acceptPauses() > 0; });
    std::size_t openWhileLimited = service.loopback->connectionCount();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_EQ(connected, 0);
    EXPECT_TRUE(paused);
    EXPECT_EQ(openWhileLimited, 0u);
    std::string answer;
    char chunk[65536];
    // Reads until the server closes the connection, which gives 0; an error gives a negative count
    // and ends the loop too.
    for (ssize_t count; (count = ::recv(client, chunk, sizeof chunk, 0)) > 0;) answer.append(chunk, count);
    ::close(client);
    EXPECT_EQ(statusOf(answer), 200) << answer;
}

}  // namespace
}  // namespace tesselwick::testing
