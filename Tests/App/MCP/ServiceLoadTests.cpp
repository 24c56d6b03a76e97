// The service under abuse and load: more connections than it may hold, slow
// senders, and large bodies without a token.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "App/MCP/LoopbackService.h"
#include "App/MCP/RawSocket.h"
#include "App/MCP/ResidentMemory.h"
#include "App/MCP/ServiceFixtures.h"
#include "App/MCP/TestClient.h"

namespace tesselwick::testing {
namespace {

using namespace std::chrono_literals;

// Every connection opened before any request is sent: past the limit each is
// answered, 200 or busy, and none is dropped.
TEST(ServiceLoadTest, ConcurrentRequestsBeyondTheLimitAreAllAnswered) {
    Service service{LoopbackListener::Options{}};
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 300; ++i) clients.push_back(std::make_unique<TestClient>(service.port));
    const std::string request = service.post(kListTools);
    for (auto& client : clients) client->send(request);
    std::map<int, int> statuses;
    for (auto& client : clients) {
        std::optional<std::string> answer = client->readToEnd();
        ++statuses[answer ? statusOf(*answer) : -1];
    }
    EXPECT_EQ(statuses[200] + statuses[503], 300) << "200: " << statuses[200] << ", 503: " << statuses[503];
    EXPECT_GE(statuses[200], 200);
}

// Once the limit is near, the connection that has sent the least gives way,
// the longest silent first among equals; it is told busy.
TEST(ServiceLoadTest, MakingRoomClosesTheConnectionThatSentLeast) {
    LoopbackListener::Options options;
    options.maxConnections = 8;  // room is made from the seventh on
    options.evictionGrace = 50ms;
    Service service(options);
    const std::string request = service.post(kListTools);
    std::vector<std::unique_ptr<TestClient>> open;
    for (std::size_t sent : {6, 1, 2, 1, 4, 4, 4}) {
        open.push_back(std::make_unique<TestClient>(service.port));
        open.back()->send(request.substr(0, sent));
        std::this_thread::sleep_for(10ms);  // the one-byte senders fall silent in turn
    }
    std::this_thread::sleep_for(100ms);
    TestClient seventh(service.port);
    TestClient eighth(service.port);
    for (std::size_t evicted : {1, 3}) {
        std::optional<std::string> busy = open[evicted]->readToEnd();
        ASSERT_TRUE(busy);
        EXPECT_EQ(statusOf(*busy), 503) << "connection " << evicted;
    }
    open[2]->send(request.substr(2));
    std::optional<std::string> answer = open[2]->readToEnd();
    ASSERT_TRUE(answer);
    EXPECT_EQ(statusOf(*answer), 200);
    seventh.send(request);
    answer = seventh.readToEnd();
    ASSERT_TRUE(answer);
    EXPECT_EQ(statusOf(*answer), 200);
}

// 250 connections dripping a byte a second hold more than the limit allows;
// a client that sends its whole request is still served every time.
TEST(ServiceLoadTest, SlowSendersDoNotLockOutAClient) {
    LoopbackListener::Options options;
    options.maxConnections = 200;
    Service service(options);
    const std::string request = service.post(kListTools);
    std::vector<std::unique_ptr<TestClient>> drippers;
    for (int i = 0; i < 250; ++i) {
        drippers.push_back(std::make_unique<TestClient>(service.port));
        drippers.back()->send(request.substr(0, 1));
    }
    std::this_thread::sleep_for(options.evictionGrace + 100ms);
    std::vector<int> statuses;
    for (int tick = 0; tick < 12; ++tick) {
        if (tick % 5 == 4) {
            for (auto& dripper : drippers) dripper->send(request.substr(tick / 5 + 1, 1));
        }
        TestClient client(service.port);
        client.send(request);
        std::optional<std::string> answer = client.readToEnd();
        statuses.push_back(answer ? statusOf(*answer) : -1);
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(statuses, std::vector<int>(12, 200));
    EXPECT_LE(service.loopback->connectionCount(), 200u);
}

// One connection sending a whole request without reading until it is answered.
struct Upload {
    int fd = -1;
    std::size_t sent = 0;
    bool sending = true;
    bool done = false;
    std::string answer;
};

// 200 connections each send a body of 4 MiB less one byte without a token, at
// once. Each is answered, 401 or busy; what the service holds stays near its
// budget, and the memory comes back once they are closed.
TEST(ServiceLoadTest, BodiesWithoutATokenStayWithinTheBudgetAndAreGivenBack) {
    Service service{LoopbackListener::Options{}};
    const std::string request =
        TestClient::post(service.port, "wrong", std::string(MCPConnection::kMaxBodyBytes - 1, ' '));
    const std::size_t start = residentBytes();
    std::size_t peak = start;
    std::vector<Upload> uploads(200);
    for (Upload& upload : uploads) {
        upload.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(service.port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(upload.fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::fcntl(upload.fd, F_SETFL, O_NONBLOCK);
    }
    auto until = std::chrono::steady_clock::now() + 60s;
    char chunk[4096];
    for (std::size_t open = uploads.size(); open > 0 && std::chrono::steady_clock::now() < until;) {
        std::vector<pollfd> polled;
        for (Upload& upload : uploads) {
            if (!upload.done) polled.push_back({upload.fd, short(POLLIN | (upload.sending ? POLLOUT : 0)), 0});
        }
        ::poll(polled.data(), polled.size(), 100);
        peak = std::max(peak, residentBytes());
        for (Upload& upload : uploads) {
            if (upload.done) continue;
            if (upload.sending) {
                ssize_t sent = ::send(upload.fd, request.data() + upload.sent, request.size() - upload.sent,
                                      MSG_NOSIGNAL | MSG_DONTWAIT);
                if (sent > 0) upload.sent += static_cast<std::size_t>(sent);
                if ((sent < 0 && errno != EAGAIN) || upload.sent == request.size()) upload.sending = false;
            }
            ssize_t count = ::recv(upload.fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (count > 0) {
                upload.answer.append(chunk, static_cast<std::size_t>(count));
                // Answered early: the rest of the body is not wanted.
                if (upload.sending) ::shutdown(upload.fd, SHUT_WR);
                upload.sending = false;
            } else if (count == 0 || errno != EAGAIN) {
                upload.done = true;
                ::close(upload.fd);
                --open;
            }
        }
    }
    std::map<int, int> statuses;
    for (Upload& upload : uploads) {
        if (!upload.done) ::close(upload.fd);
        ++statuses[statusOf(upload.answer)];
    }
    EXPECT_EQ(statuses[401] + statuses[503], 200) << "401: " << statuses[401] << ", 503: " << statuses[503];
    EXPECT_LT(peak - start, RequestBudget::kDefaultLimit + 100 * kMB) << "peak rise";
    ASSERT_TRUE(eventually([&] { return service.loopback->connectionCount() == 0 && service.budget->held() == 0; }));
    std::this_thread::sleep_for(2s);
    std::size_t end = residentBytes();
    EXPECT_LT(end, start + 50 * kMB) << "kept " << (end > start ? (end - start) / kMB : 0) << " MB";
}


// A batch of `count` "tools/list" requests: some 50 bytes each, each answered
// by about 450. (Tool calls are not used: the fake provider keeps every call.)
std::string listingBatch(std::size_t count) {
    std::string body = "[";
    for (std::size_t id = 1; id <= count; ++id) {
        body += (id > 1 ? "," : "");
        body += R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/list"})";
    }
    return body + "]";
}

// Reads what has arrived, at most `limit` bytes; -1 at the end or on an error.
ssize_t readSome(int fd, std::string& into, std::size_t limit) {
    std::string chunk(limit, '\0');
    ssize_t count = ::recv(fd, chunk.data(), limit, MSG_DONTWAIT);
    if (count > 0) into.append(chunk.data(), static_cast<std::size_t>(count));
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return -1;
    return count < 0 ? 0 : count;
}

// Eight clients ask for answers of 50,000 elements and never read them. Each
// connection is closed once its answer has stood still for the send deadline,
// those the budget has no room for are refused, what the service holds stays
// near its budget, and the memory comes back.
TEST(ServiceLoadTest, AnswersNobodyReadsAreDroppedAtTheSendDeadlineAndTheirMemoryGivenBack) {
    LoopbackListener::Options options;
    options.sendDeadline = 1s;
    Service service(options);
    const std::string request = service.post(listingBatch(50000));
    ASSERT_LE(bodyOf(request).size(), MCPConnection::kMaxBodyBytes);
    const std::size_t start = residentBytes();
    std::size_t peak = start;
    std::vector<int> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(connectedSocket(service.port));
        ASSERT_GE(clients.back(), 0);
        ASSERT_TRUE(sendAll(clients.back(), request));
    }
    // Answered (into the budget or told busy) and then left standing: each
    // is closed within the deadline, with an eighth of it to notice.
    const auto sent = std::chrono::steady_clock::now();
    bool closed = false;
    while (!closed && std::chrono::steady_clock::now() - sent < 60s) {
        peak = std::max(peak, residentBytes());
        closed = service.loopback->connectionCount() == 0;
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(closed) << service.loopback->connectionCount() << " still open";
    ASSERT_TRUE(eventually([&] { return service.budget->held() == 0; }));
    // The requests the budget had no room for were told busy.
    std::map<int, int> statuses;
    for (int fd : clients) {
        std::string head;
        readSome(fd, head, 256);
        ++statuses[statusOf(head)];
        if (statusOf(head) == 503) {
            EXPECT_NE(head.find("\r\nRetry-After: 1\r\n"), std::string::npos) << head;
        }
        ::close(fd);
    }
    EXPECT_EQ(statuses[200] + statuses[503], 8) << "200: " << statuses[200] << ", 503: " << statuses[503];
    // Beyond the budget: the two batches a pair of workers builds at once.
    EXPECT_LT(peak - start, RequestBudget::kDefaultLimit + 200 * kMB) << "peak rise " << (peak - start) / kMB << " MB";
    std::this_thread::sleep_for(5s);
    const std::size_t end = residentBytes();
    EXPECT_LT(end, start + 10 * kMB) << "kept " << (end > start ? (end - start) / kMB : 0) << " MB";
}


// `count` "echo" calls with ids from 1, each answered by some 1.1 KB.
std::string echoBatch(int count) {
    std::string body = "[";
    for (int id = 1; id <= count; ++id) {
        body += (id > 1 ? "," : "");
        body += R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
                R"(,"method":"tools/call","params":{"name":"echo","arguments":{"pad":")" + std::string(1000, 'x') +
                R"("}}})";
    }
    return body + "]";
}

// `count` messages of one byte each: "[1,1,…]".
std::string tinyBatch(std::size_t count) {
    std::string body(2 * count + 1, ',');
    body.front() = '[';
    body.back() = ']';
    for (std::size_t i = 1; i < body.size(); i += 2) body[i] = '1';
    return body;
}

// A request without room in the budget is refused before any of it runs: told
// busy, with a Retry-After, while others hold the room; refused as too large,
// every time, when what it needs with the body it holds could never fit.
TEST(ServiceLoadTest, ARequestWithoutRoomIsRefusedBeforeItRuns) {
    const std::string batch = echoBatch(1000);
    // Its body and head, and the room for its short answers.
    const std::size_t needs = TestClient::post(0, kToken, batch).size() + 1024 + 2 + 1000 * MCPServer::kNotRunBytes;
    const std::size_t room = needs + MCPServer::kUnknownAnswerBytes;
    const struct {
        const char* name;
        std::string body;
        std::size_t limit;
        std::size_t heldByOthers;
        int status;
    } cases[] = {
        {"never room", batch, needs - 4096, 0, 413},
        // Short answers that fit the budget alone, but not beside the body.
        {"never room for many tiny messages", tinyBatch((RequestBudget::kDefaultLimit - 2048) / MCPServer::kNotRunBytes),
         RequestBudget::kDefaultLimit, 0, 413},
        {"room others hold", batch, needs + 4096, 8192, 503},
        {"no room for its bytes", batch, needs, needs, 503},
        {"no room for a call's answer", kCallEcho, room, room - MCPServer::kUnknownAnswerBytes / 2, 503},
        {"no room for the tool list's answer", kListTools, room, room - MCPServer::kUnknownAnswerBytes / 2, 503},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Service service{LoopbackListener::Options{}};
        service.budget = std::make_shared<RequestBudget>(c.limit);
        RequestBudget::Hold others(service.budget);
        ASSERT_TRUE(others.resize(c.heldByOthers));
        for (int attempt = 0; attempt < 2; ++attempt) {
            TestClient client(service.port);
            client.send(service.post(c.body));
            std::optional<std::string> answer = client.readToEnd();
            ASSERT_TRUE(answer);
            EXPECT_EQ(statusOf(*answer), c.status) << answer->substr(0, 200);
            if (c.status == 503) {
                EXPECT_NE(answer->find("\r\nRetry-After: 1\r\n"), std::string::npos) << *answer;
                EXPECT_EQ(bodyOf(*answer), "Tesselwick is busy. Try again in a moment.");
            }
        }
        EXPECT_TRUE(service.provider->calls().empty());
        EXPECT_TRUE(eventually([&] { return service.budget->held() == c.heldByOthers; }));
    }
}

// A batch whose answers outgrow the budget stops running: what ran is
// answered, and each later request in its place as not run: for the size of
// the batch's answers when the budget had no more room for it even with
// nothing else held, else as busy.
TEST(ServiceLoadTest, ABatchPastTheBudgetNamesTheRequestsItDidNotRunAndWhy) {
    const std::string body = echoBatch(100);
    const std::size_t room = TestClient::post(0, kToken, body).size() + MCPServer::kUnknownAnswerBytes + 96 * 1024;
    const struct {
        const char* name;
        std::size_t heldByOthers;
        std::string_view notRun;
    } cases[] = {
        {"alone", 0, MCPServer::kNotRunPastLimitMessage},
        {"beside others", room, MCPServer::kNotRunMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Service service{LoopbackListener::Options{}};
        service.budget = std::make_shared<RequestBudget>(room + c.heldByOthers);
        RequestBudget::Hold others(service.budget);
        ASSERT_TRUE(others.resize(c.heldByOthers));
        TestClient client(service.port);
        client.send(service.post(body));
        std::optional<std::string> answer = client.readToEnd();
        ASSERT_TRUE(answer);
        ASSERT_EQ(statusOf(*answer), 200) << answer->substr(0, 200);
        const JSONValue answers = JSONValue::decode(bodyOf(*answer));
        ASSERT_NE(answers.arrayValue(), nullptr);
        ASSERT_EQ(answers.arrayValue()->size(), 100u);
        const std::size_t ran = service.provider->calls().size();
        EXPECT_GT(ran, 0u);
        EXPECT_LT(ran, 100u);
        for (std::size_t i = 0; i < 100; ++i) {
            const JSONValue& element = (*answers.arrayValue())[i];
            EXPECT_EQ(element["id"]->intValue(), std::int64_t(i + 1));
            if (i < ran) {
                EXPECT_NE(element["result"], nullptr) << i;
            } else {
                EXPECT_EQ(element["error"]->encoded(),
                          MCPServer::error(nullptr, MCPServer::kBusyCode, std::string(c.notRun))["error"]->encoded())
                    << i;
            }
        }
        EXPECT_TRUE(eventually([&] { return service.budget->held() == c.heldByOthers; }));
    }
}

// Twelve clients call a tool that answers 4 MiB after 300 ms, and never read,
// against a budget of 16 MiB. Room for an answer is held while its call runs,
// and an answer that then finds none is not held: in its place, with its id,
// the client is told that it ran. The budget's holding passes its limit by no
// more than a small answer for each connection.
TEST(ServiceLoadTest, SlowLargeAnswersNobodyReadsStayWithinTheBudget) {
    constexpr std::size_t kLimit = std::size_t{16} << 20;
    constexpr int kClients = 12;
    Service service(LoopbackListener::Options{}, false);
    service.budget = std::make_shared<RequestBudget>(kLimit);
    std::vector<int> clients;
    for (int id = 0; id < kClients; ++id) {
        // A small window, so that the system takes little of an answer off the service's hands.
        clients.push_back(connectedSocket(service.port, 16384));
        ASSERT_GE(clients.back(), 0);
        ASSERT_TRUE(sendAll(clients.back(), service.post(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
                                                         R"(,"method":"tools/call","params":{"name":"fill",)"
                                                         R"("arguments":{"bytes":4194304}}})")));
    }
    ASSERT_TRUE(eventually([&] { return service.provider->calls().size() == kClients; }));
    // While the calls run, each holds room for its answer.
    EXPECT_GE(service.budget->held(), kClients * MCPServer::kUnknownAnswerBytes);
    std::atomic<bool> answered = false;
    std::thread tools([&] {
        std::this_thread::sleep_for(300ms);
        for (int call = 0; call < kClients; ++call) service.provider->answerCall(call);
        answered = true;
    });
    std::size_t peak = 0;
    const auto until = std::chrono::steady_clock::now() + 1s;
    while (!answered || std::chrono::steady_clock::now() < until) {
        peak = std::max(peak, service.budget->held());
        std::this_thread::sleep_for(100us);
    }
    tools.join();
    RecordProperty("peak_held_mib", static_cast<int>(peak >> 20));
    EXPECT_LE(peak, kLimit + kClients * MCPConnection::kSmallAnswerBytes) << (peak >> 20) << " MiB held";

    // The head of each answer: those sent whole, and those that say they ran.
    std::map<std::string, int> answers;
    for (int id = 0; id < kClients; ++id) {
        std::string answer;
        for (ssize_t count = 0; count >= 0 && answer.size() < 1024;) {
            pollfd ready{clients[id], POLLIN, 0};
            ::poll(&ready, 1, 5000);
            count = readSome(clients[id], answer, 1024 - answer.size());
        }
        ::close(clients[id]);
        ASSERT_EQ(statusOf(answer), 200) << answer.substr(0, 200);
        const std::size_t length = answer.find("\r\nContent-Length: ");
        ASSERT_NE(length, std::string::npos) << answer;
        if (std::stoul(answer.substr(length + 18)) > (std::size_t{4} << 20)) {
            ++answers["sent"];
            continue;
        }
        const JSONValue reply = JSONValue::decode(bodyOf(answer));
        EXPECT_EQ(reply["id"]->intValue(), std::int64_t(id));
        ++answers[reply["error"] ? (*reply["error"])["message"]->stringValue().value_or("") : "?"];
    }
    EXPECT_GT(answers["sent"], 0);
    EXPECT_EQ(answers["sent"] + answers[std::string(MCPServer::kNotSentMessage)], kClients);
}

// An answer waiting for its reader counts as the memory it takes, its
// capacity, until it is sent.
TEST(ServiceLoadTest, AnAnswerWaitingForItsReaderCountsAsTheMemoryItTakes) {
    Service service{LoopbackListener::Options{}};
    // A reply grown ahead of its answers, with room to spare at its end.
    std::string body;
    std::size_t capacity = 0;
    for (std::size_t count = 20000; count <= 40000 && capacity == 0; count += 2500) {
        body = listingBatch(count);
        std::optional<MCPServer::Reply> alone;
        service.server->handle(
            std::make_shared<const std::string>(body), std::nullopt,
            [&](MCPServer::Reply reply) { alone = std::move(reply); },
            [](std::size_t, bool) { return MCPServer::Room::taken; });
        ASSERT_TRUE(alone && alone->body);
        if (alone->body->capacity() > alone->body->size() + (1 << 20)) capacity = alone->body->capacity();
    }
    ASSERT_GT(capacity, 0u);
    const int client = connectedSocket(service.port);
    ASSERT_TRUE(sendAll(client, service.post(body)));
    pollfd ready{client, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 20000), 1);
    // The request's bytes go as its answer is made; the answer stays held.
    EXPECT_TRUE(eventually([&] { return service.budget->held() == capacity; }))
        << service.budget->held() << " held for an answer of " << capacity;
    ::close(client);
    EXPECT_TRUE(eventually([&] { return service.budget->held() == 0; }));
}

// A reader that takes a large answer slowly, 16 KiB every 100 ms, keeps its
// connection for as long as it goes on, over several send deadlines, and gets
// the whole answer; one that stops reading loses it a deadline later. (The
// kernel opens a stalled window again only once some 64 KiB were read, so a
// reader much slower than that shows no progress at all to the sender.)
TEST(ServiceLoadTest, AReaderThatTakesItsAnswerSlowlyKeepsItAndOneThatStopsLosesIt) {
    LoopbackListener::Options options;
    options.sendDeadline = 1s;
    Service service(options);
    const std::string request = service.post(listingBatch(50000));

    const int slow = connectedSocket(service.port);
    ASSERT_TRUE(sendAll(slow, request));
    pollfd ready{slow, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 20000), 1);
    std::string answer;
    for (int tick = 0; tick < 35; ++tick) {
        ASSERT_GE(readSome(slow, answer, 16384), 0) << "cut off after " << answer.size() << " bytes";
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(service.loopback->connectionCount(), 1u);
    for (ssize_t count = 0; count >= 0;) {
        ::poll(&ready, 1, 1000);
        count = readSome(slow, answer, 1 << 20);
    }
    ::close(slow);
    ASSERT_EQ(statusOf(answer), 200);
    const std::string body = bodyOf(answer);
    EXPECT_EQ(answer.find("Content-Length: " + std::to_string(body.size()) + "\r\n") == std::string::npos, false);
    EXPECT_EQ(body.substr(body.size() - 2), "}]");

    const int stopping = connectedSocket(service.port);
    ASSERT_TRUE(sendAll(stopping, request));
    ready.fd = stopping;
    ASSERT_EQ(::poll(&ready, 1, 20000), 1);
    const auto firstBytes = std::chrono::steady_clock::now();
    ASSERT_TRUE(eventually([&] { return service.loopback->connectionCount() == 0; }));
    const auto lasted = std::chrono::steady_clock::now() - firstBytes;
    EXPECT_GE(lasted, options.sendDeadline - 100ms);
    EXPECT_LE(lasted, options.sendDeadline + options.sendDeadline / 8 + 300ms);
    ::close(stopping);
}

}  // namespace
}  // namespace tesselwick::testing
