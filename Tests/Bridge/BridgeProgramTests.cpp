// Runs the built bridge against a loopback server started here.
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "BridgeProcess.h"
#include "BridgeTexts.h"
#include "Support/LoopbackServer.h"

namespace tesselwick::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* token = "secret-token";

// Splits at line feeds only. A final line feed adds no empty line: "a\nb\n" gives two lines and an
// empty output none, so a count of 1 means one answer was written, while a stray blank line would
// raise it.
std::vector<std::string> linesOf(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

json errorAnswer(const json& id, const std::string& message) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", -32000}, {"message", message}}}};
}

std::string unexpectedStatus(int status) {
  return BridgeTexts::unexpectedStatusPrefix + std::to_string(status) + BridgeTexts::unexpectedStatusSuffix;
}

std::map<std::string, std::string> environmentFor(uint16_t port) {
  return {{"TESSELWICK_TOKEN", token}, {"TESSELWICK_PORT", std::to_string(port)}};
}

// Answers with an empty result under the request's own id, which lets a test tell which message an
// answer belongs to. The body must be a JSON object with an id: the lookup on a const object has
// no fallback for a missing key.
CannedReply idEcho(const ReceivedRequest& request) {
  const auto message = json::parse(request.body);
  return {200, json{{"jsonrpc", "2.0"}, {"id", message["id"]}, {"result", json::object()}}.dump(), {}, 0ms};
}

// The message goes through unchanged but for its line ending: the server must see the two leading
// spaces and no trailing CR, while the answer gains one line feed. No session id is expected, as
// no reply has handed one out.
TEST(BridgeProgramTest, RelaysAMessageWithTheHeadersTheEndpointChecks) {
  const std::string answer = R"({"jsonrpc":"2.0","id":1,"result":{}})";
  LoopbackServer server([&](const ReceivedRequest&) { return CannedReply{200, answer, {}, 0ms}; });
  // Leading spaces are kept; the body is larger than libcurl's "100 Continue" threshold.
  const std::string message = "  {\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\",\"params\":{\"pad\":\"" +
                              std::string(4000, 'p') + "\"}}";

  const auto outcome = BridgeProcess::run({}, environmentFor(server.port()), message + "\r\n");

  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.output, answer + "\n");
  EXPECT_EQ(outcome.error, "");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/mcp");
  EXPECT_EQ(request.body, message);
  EXPECT_EQ(request.header("host"), "127.0.0.1:" + std::to_string(server.port()));
  EXPECT_EQ(request.header("content-type"), "application/json");
  EXPECT_EQ(request.header("accept"), "application/json, text/event-stream");
  EXPECT_EQ(request.header("authorization"), std::string("Bearer ") + token);
  EXPECT_EQ(request.header("mcp-session-id"), std::nullopt);
  EXPECT_EQ(request.header("expect"), std::nullopt);
}

TEST(BridgeProgramTest, AnswersFollowTheStatus) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string message;
    std::optional<json> expected;  // none: nothing is written
  };
  const std::string answer = R"({"jsonrpc":"2.0","id":7,"result":{"ok":true}})";
  // A failure status is answered only when the message is an object with a usable id: 7 or "abc"
  // comes back in the error, while a notification, a null id, a batch and unreadable text get
  // nothing. An empty 200 or 202 writes nothing either, even for a request with an id.
  const Case cases[] = {
      {"200 with a body", 200, answer, R"({"jsonrpc":"2.0","id":7,"method":"ping"})", json::parse(answer)},
      {"200 empty", 200, "", R"({"jsonrpc":"2.0","id":7,"method":"ping"})", std::nullopt},
      {"202", 202, "", R"({"jsonrpc":"2.0","method":"notifications/initialized"})", std::nullopt},
      {"202 to a request", 202, "", R"({"jsonrpc":"2.0","id":7,"method":"ping"})", std::nullopt},
      {"401", 401, "Unauthorized", R"({"jsonrpc":"2.0","id":7,"method":"ping"})",
       errorAnswer(7, BridgeTexts::tokenRefused)},
      {"500", 500, "oops", R"({"jsonrpc":"2.0","id":7,"method":"ping"})", errorAnswer(7, unexpectedStatus(500))},
      {"403 string id", 403, "Forbidden host", R"({"jsonrpc":"2.0","id":"abc","method":"ping"})",
       errorAnswer("abc", unexpectedStatus(403))},
      {"302 not followed", 302, "", R"({"jsonrpc":"2.0","id":7,"method":"ping"})",
       errorAnswer(7, unexpectedStatus(302))},
      {"500 notification", 500, "", R"({"jsonrpc":"2.0","method":"notifications/initialized"})", std::nullopt},
      {"500 null id", 500, "", R"({"jsonrpc":"2.0","id":null,"method":"ping"})", std::nullopt},
      {"500 batch", 500, "", R"([{"jsonrpc":"2.0","id":7,"method":"ping"}])", std::nullopt},
      {"401 unreadable", 401, "", "not json at all", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server([&](const ReceivedRequest&) {
      // The Location matters only for the 302: following it would lead to port 1 and away from
      // this server, and the answer would no longer name status 302.
      return CannedReply{c.status, c.body, {{"Location", "http://127.0.0.1:1/mcp"}}, 0ms};
    });
    const auto outcome = BridgeProcess::run({}, environmentFor(server.port()), c.message + "\n");
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(server.requests().size(), 1u);
    if (!c.expected) {
      EXPECT_EQ(outcome.output, "");
      continue;
    }
    const auto lines = linesOf(outcome.output);
    ASSERT_EQ(lines.size(), 1u) << outcome.output;
    EXPECT_EQ(json::parse(lines[0]), *c.expected);
  }
}

// Raw line breaks in a body would split one answer over several lines of output. The body holds
// five LF and one CR; equal sizes show that none was dropped or merged, so CR LF still takes up
// two characters. The escaped \n inside the text is two ordinary characters and stays.
TEST(BridgeProgramTest, AnswerWithLineBreaksComesOutAsOneLine) {
  const std::string body = "{\n  \"jsonrpc\": \"2.0\",\r\n  \"id\": 1,\n  \"result\": {\"text\": \"a\\nb\"}\n}\n";
  LoopbackServer server([&](const ReceivedRequest&) { return CannedReply{200, body, {}, 0ms}; });
  const auto outcome = BridgeProcess::run({}, environmentFor(server.port()), "{\"id\":1}\n");
  const auto lines = linesOf(outcome.output);
  ASSERT_EQ(lines.size(), 1u) << outcome.output;
  EXPECT_EQ(json::parse(lines[0]), json::parse(body));
  EXPECT_EQ(lines[0].size(), body.size());  // each line break became one space
}

TEST(BridgeProgramTest, LargeAnswerIsWrittenWhole) {
  // 3 << 20 is 3,145,728 characters, far more than a pipe holds by default, so the bridge has to
  // keep writing while `finish` reads.
  const std::string body = json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", std::string(3 << 20, 'z')}}.dump();
  LoopbackServer server([&](const ReceivedRequest&) { return CannedReply{200, body, {}, 0ms}; });
  const auto outcome = BridgeProcess::run({}, environmentFor(server.port()), "{\"id\":1}\n");
  EXPECT_EQ(outcome.exitStatus, 0);
  // Compared inside EXPECT_TRUE so that a failure prints the size rather than both texts of 3 MiB.
  EXPECT_TRUE(outcome.output == body + "\n") << "got " << outcome.output.size() << " bytes";
}

TEST(BridgeProgramTest, ClosedPortGivesTheNotOpenAnswerToRequestsOnly) {
  const auto port = LoopbackServer::closedPort();
  const auto outcome = BridgeProcess::run({}, environmentFor(port),
                                          "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"
                                          "{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"ping\"}\n"
                                          "not json\n");
  // Three messages failed to get through, yet the status is 0: an unreachable app doesn't count as
  // a failure of the bridge.
  EXPECT_EQ(outcome.exitStatus, 0);
  const auto lines = linesOf(outcome.output);
  ASSERT_EQ(lines.size(), 1u) << outcome.output;
  EXPECT_EQ(json::parse(lines[0]), errorAnswer(7, BridgeTexts::notReachable));
}

// A Retry-After lengthens a pause, up to the longest the bridge takes.
TEST(BridgeProgramTest, BusyAnswersAreSentAgainAfterGrowingPausesThenReportedAsBusy) {
  struct Case {
    const char* name;
    size_t busyAnswers;
    size_t requests;
    json expected;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::chrono::milliseconds> pauses;
  };
  const std::string answer = R"({"jsonrpc":"2.0","id":7,"result":{}})";
  // The pause starts at 100 ms and doubles. With endless 503s that makes four requests, then the
  // busy error. A Retry-After of 1 raises both pauses to 1000 ms, as that is longer than 100 and
  // 200; 3600 is cut to 5000 ms; a date isn't read as seconds, so the pause stays at 100 ms.
  const Case cases[] = {
      {"busy throughout", 100, 4, errorAnswer(7, BridgeTexts::busy), {}, {100ms, 200ms, 400ms}},
      {"busy twice", 2, 3, json::parse(answer), {}, {100ms, 200ms}},
      {"busy twice, retry after a second", 2, 3, json::parse(answer), {{"Retry-After", "1"}}, {1000ms, 1000ms}},
      {"busy once, retry after an hour", 1, 2, json::parse(answer), {{"Retry-After", "3600"}}, {5000ms}},
      {"busy once, retry after a date", 1, 2, json::parse(answer), {{"Retry-After", "Wed, 21 Oct 2099 07:28:00 GMT"}},
       {100ms}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    LoopbackServer server([&](const ReceivedRequest&) {
      std::lock_guard lock(mutex);
      arrivals.push_back(std::chrono::steady_clock::now());
      // The arrival was just added, so with `busyAnswers` 2 the first and second requests get 503
      // and the third, where 3 <= 2 fails, gets 200.
      if (arrivals.size() <= c.busyAnswers) return CannedReply{503, "Busy", c.headers, 0ms};
      return CannedReply{200, answer, {}, 0ms};
    });
    const auto outcome = BridgeProcess::run({}, environmentFor(server.port()),
                                            "{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"ping\"}\n");
    EXPECT_EQ(outcome.exitStatus, 0);
    const auto lines = linesOf(outcome.output);
    ASSERT_EQ(lines.size(), 1u) << outcome.output;
    EXPECT_EQ(json::parse(lines[0]), c.expected);
    std::lock_guard lock(mutex);
    ASSERT_EQ(arrivals.size(), c.requests);
    for (size_t index = 1; index < arrivals.size(); ++index) {
      // A pause must not be cut short, so the lower bound has no slack; the upper one leaves 900
      // ms for a slow machine. With a Retry-After of 1 the gap must lie between 1000 and 1900 ms.
      EXPECT_GE(arrivals[index] - arrivals[index - 1], c.pauses[index - 1]) << "before attempt " << index + 1;
      EXPECT_LT(arrivals[index] - arrivals[index - 1], c.pauses[index - 1] + 900ms) << "before attempt " << index + 1;
    }
  }
}

// A message longer than the app takes is answered as the app would, as soon as the line
// passes the limit, and the rest of the line is dropped as it arrives.
TEST(BridgeProgramTest, OverLongLineIsRefusedAtOnceWithoutBeingHeldAndTheNextLineStillWorks) {
  LoopbackServer server(idEcho);
  BridgeProcess bridge({}, environmentFor(server.port()));
  const std::string chunk(1 << 20, 'x');
  // The id comes before the padding and the line isn't ended: five chunks make just over 5 MiB,
  // past the limit of 4 MiB, so the refusal must come while the line is still open.
  bridge.send(R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"pad":")");
  for (int count = 0; count < 5; ++count) bridge.send(chunk);
  const auto refusal = bridge.readLine();
  ASSERT_TRUE(refusal) << "no answer before the line ended";
  EXPECT_EQ(json::parse(*refusal), errorAnswer(9, unexpectedStatus(413)));

  // With these the line grows to about 69 MiB, so holding it would break the 40 MiB bound below.
  // The `ping` after its line feed shows that the bridge finds the start of the next message
  // again.
  for (int count = 0; count < 64; ++count) bridge.send(chunk);
  bridge.send("\"}}\n{\"jsonrpc\":\"2.0\",\"id\":10,\"method\":\"ping\"}\n");
  const auto next = bridge.readLine();
  ASSERT_TRUE(next);
  EXPECT_EQ(json::parse(*next)["id"], 10);
  // Read before `finish`, which reaps the process.
  EXPECT_LT(bridge.peakMemoryKiB(), 40u * 1024) << "the line was held";
  const auto outcome = bridge.finish();
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.output, "");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(json::parse(requests[0].body)["id"], 10);
}

// A line longer than the app takes is read for its id, wherever in the line it stands, without
// being held: refused with its id, or with a null id when none can be read; a notification
// gets nothing.
TEST(BridgeProgramTest, OverLongLineIsRefusedWithItsIdFromAnywhereInTheLine) {
  struct Case {
    const char* name;
    std::string start;
    std::string end;
    // No value means that no refusal is expected; a JSON null means a refusal whose id is null.
    std::optional<json> id;
  };
  // Each line is start, 5 MiB of padding, then end. In "unreadable" the padding's closing quote is
  // followed by "id" without a comma, so the line isn't valid JSON and its 4 isn't used. The batch
  // is an array, and the 5 inside it isn't an id of the whole message.
  const Case cases[] = {
      {"id at the end", R"({"jsonrpc":"2.0","method":"tools/call","params":{"pad":")", R"("},"id":"late-1"})",
       json("late-1")},
      {"unreadable", R"({"jsonrpc":"2.0","method":"tools/call","params":{"pad":")", R"(" "id":4})", json(nullptr)},
      {"batch", R"([{"jsonrpc":"2.0","method":"ping","pad":")", R"(","id":5}])", json(nullptr)},
      {"notification", R"({"jsonrpc":"2.0","method":"notifications/x","params":{"pad":")", R"("}})", std::nullopt},
  };
  LoopbackServer server(idEcho);
  const std::string chunk(1 << 20, 'x');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BridgeProcess bridge({}, environmentFor(server.port()));
    bridge.send(c.start);
    for (int count = 0; count < 5; ++count) bridge.send(chunk);
    bridge.send(c.end + "\n{\"jsonrpc\":\"2.0\",\"id\":10,\"method\":\"ping\"}\n");
    if (c.id) {
      const auto refusal = bridge.readLine();
      ASSERT_TRUE(refusal);
      EXPECT_EQ(json::parse(*refusal), errorAnswer(*c.id, unexpectedStatus(413)));
    }
    // For the notification this is the first line read, so a refusal written by mistake would show
    // up here in place of id 10.
    const auto next = bridge.readLine();
    ASSERT_TRUE(next);
    EXPECT_EQ(json::parse(*next)["id"], 10);
    EXPECT_LT(bridge.peakMemoryKiB(), 40u * 1024) << "the line was held";
    const auto outcome = bridge.finish();
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.output, "");
  }
}

// The limit is the app's body limit of 4 MiB: a message of that size still goes through.
TEST(BridgeProgramTest, LineOfTheAppsBodyLimitIsRelayedAndOneByteMoreIsRefused) {
  constexpr size_t limit = 4 * 1024 * 1024;
  LoopbackServer server(idEcho);
  for (const size_t size : {limit, limit + 1}) {
    SCOPED_TRACE(size);
    std::string message = R"({"id":5,"pad":")";
    // The start is 15 characters and the closing quote and brace are 2, so a size of 4,194,304
    // needs 4,194,287 x's. The CR LF added on sending isn't part of the size: a line of exactly
    // the limit passes with it.
    message.append(size - message.size() - 2, 'x');
    message += "\"}";
    const auto sentBefore = server.requests().size();
    const auto outcome = BridgeProcess::run({}, environmentFor(server.port()), message + "\r\n");
    const auto lines = linesOf(outcome.output);
    ASSERT_EQ(lines.size(), 1u) << outcome.output.substr(0, 200);
    const bool relayed = size == limit;
    EXPECT_EQ(server.requests().size(), sentBefore + (relayed ? 1 : 0));
    EXPECT_EQ(json::parse(lines[0]), relayed ? json::parse(idEcho({"", "", {}, message}).body)
                                             : errorAnswer(5, unexpectedStatus(413)));
  }
}

TEST(BridgeProgramTest, AnswersLeaveAsTheyCompleteAndAllArriveBeforeTheExit) {
  LoopbackServer server([](const ReceivedRequest& request) {
    auto reply = idEcho(request);
    // Id 1 is sent first and answered about 900 ms after the others, so a bridge that kept to the
    // order of input, or sent one request at a time, would write it first. Input ends at once, so
    // the exit has to wait for this reply.
    reply.delay = json::parse(request.body)["id"] == 1 ? 1200ms : 300ms;
    return reply;
  });
  const auto outcome = BridgeProcess::run({}, environmentFor(server.port()),
                                          "{\"id\":1}\n{\"id\":2}\n{\"id\":3}\n");
  EXPECT_EQ(outcome.exitStatus, 0);
  const auto lines = linesOf(outcome.output);
  ASSERT_EQ(lines.size(), 3u) << outcome.output;
  EXPECT_EQ(json::parse(lines[2])["id"], 1);  // the slow one comes last, yet is written
  EXPECT_EQ(std::set<int>({json::parse(lines[0])["id"], json::parse(lines[1])["id"]}), std::set<int>({2, 3}));
}

TEST(BridgeProgramTest, BlankLinesAreSkippedAndTheLastLineNeedsNoLineFeed) {
  LoopbackServer server(idEcho);
  // The blank lines are an empty one, spaces with a tab, a lone CR, and two more between the
  // messages. If any was relayed, the request count would exceed 2. The second message is ended by
  // the end of input alone.
  const auto outcome =
      BridgeProcess::run({}, environmentFor(server.port()), "\n \t \n\r\n{\"id\":1}\n\n  \n{\"id\":2}");
  EXPECT_EQ(outcome.exitStatus, 0);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(linesOf(outcome.output).size(), 2u);
}

// libcurl's sockets must not take the place of a standard descriptor left closed.
TEST(BridgeProgramTest, ClosedStandardInputIsTheEndOfInput) {
  LoopbackServer server(idEcho);
  // The bridge starts without a descriptor 0, and a newly opened descriptor takes the lowest free
  // number, so a socket could land there and be read as input.
  BridgeProcess bridge({}, environmentFor(server.port()), BridgeProcess::Input::closed);
  const auto outcome = bridge.finish();
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(server.requests().size(), 0u);
}

TEST(BridgeProgramTest, SessionIdHandedBackIsSentOnLaterRequests) {
  std::mutex mutex;
  // Replies are chosen by the request's method. The two that hand out a session id spell the
  // header name in different letter case, and both must be understood; the `ping` reply has none
  // and must leave the id in use unchanged.
  std::map<std::string, CannedReply> replies = {
      {"initialize", {200, R"({"jsonrpc":"2.0","id":1,"result":{}})", {{"Mcp-Session-Id", "session-one"}}, 0ms}},
      {"refused", {401, "", {{"mcp-session-id", "session-two"}}, 0ms}},
      {"ping", {200, R"({"jsonrpc":"2.0","id":3,"result":{}})", {}, 0ms}},
  };
  LoopbackServer server([&](const ReceivedRequest& request) {
    std::lock_guard lock(mutex);
    return replies.at(json::parse(request.body)["method"]);
  });
  BridgeProcess bridge({}, environmentFor(server.port()));

  // Each line waits for the answer before it, so the session id is known when it is sent.
  bridge.send("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\"}\n");
  ASSERT_TRUE(bridge.readLine());
  bridge.send("{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"refused\"}\n");
  ASSERT_TRUE(bridge.readLine());  // a refusal still hands back a session id
  bridge.send("{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"ping\"}\n");
  ASSERT_TRUE(bridge.readLine());
  bridge.send("{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":\"ping\"}\n");
  const auto outcome = bridge.finish();

  EXPECT_EQ(outcome.exitStatus, 0);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 4u);
  // The trail is none, one, two, two: an id shows up on the request after the reply that carried
  // it, and the newer replaces the older.
  EXPECT_EQ(requests[0].header("mcp-session-id"), std::nullopt);
  EXPECT_EQ(requests[1].header("mcp-session-id"), "session-one");
  EXPECT_EQ(requests[2].header("mcp-session-id"), "session-two");
  EXPECT_EQ(requests[3].header("mcp-session-id"), "session-two");  // kept: never cleared
}

TEST(BridgeProgramTest, TokenAndPortComeFromOptionsOrTheEnvironment) {
  LoopbackServer server(idEcho);
  const std::string port = std::to_string(server.port());
  const std::string closed = std::to_string(LoopbackServer::closedPort());
  struct Case {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    std::string authorization;
  };
  // An option wins over the variable; a plus sign before the port is accepted; a `--token` that
  // comes last has no value, so the variable is used; otherwise `--token` takes the next argument
  // whatever it is, even "--port"; of two `--port` options the first counts, and an unknown
  // argument is passed over. Where `closed` is given it must lose, or the request would not reach
  // this server.
  const Case cases[] = {
      {{"--token", "opt", "--port", port}, {}, "Bearer opt"},
      {{"--port", "+" + port, "--token", "opt"}, {{"TESSELWICK_TOKEN", "env"}}, "Bearer opt"},
      {{}, {{"TESSELWICK_TOKEN", "env"}, {"TESSELWICK_PORT", port}}, "Bearer env"},
      {{"--port", port, "--token"}, {{"TESSELWICK_TOKEN", "env"}, {"TESSELWICK_PORT", closed}}, "Bearer env"},
      {{"--token", "--port"}, {{"TESSELWICK_PORT", port}}, "Bearer --port"},
      {{"ignored", "--token", "t w o", "--port", port, "--port", closed}, {}, "Bearer t w o"},
  };
  size_t seen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const auto outcome = BridgeProcess::run(c.arguments, c.environment, "{\"id\":1}\n");
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(linesOf(outcome.output).size(), 1u);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), ++seen);
    EXPECT_EQ(requests.back().header("authorization"), c.authorization);
  }
}

// Only when the default port is free here: nothing else may answer on it during the test.
TEST(BridgeProgramTest, UnreadableOrUnusablePortMeansTheDefaultPort) {
  // Optional so that binding the fixed port can fail inside the try and skip the test, while the
  // server outlives that block.
  std::optional<LoopbackServer> server;
  try {
    server.emplace(idEcho, 47318);
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "port 47318 is in use";
  }
  // The third text is 47319 with a trailing space: were the space passed over, the request would
  // go to 47319 and be missing here. 65536 is one above the largest port, and the last text
  // doesn't fit in 64 bits.
  const std::vector<std::string> texts = {"", "abc", std::to_string(server->port() + 1) + " ", " 1", "-1", "0",
                                          "65536", "99999999999999999999"};
  for (const auto& text : texts) {
    const auto outcome = BridgeProcess::run({"--token", token, "--port", text}, {}, "{\"id\":1}\n");
    EXPECT_EQ(linesOf(outcome.output).size(), 1u) << '"' << text << '"';
  }
  EXPECT_EQ(server->requests().size(), texts.size());
  const auto outcome = BridgeProcess::run({}, {{"TESSELWICK_TOKEN", token}}, "{\"id\":1}\n");
  EXPECT_EQ(linesOf(outcome.output).size(), 1u);
}

TEST(BridgeProgramTest, SetupProblemsExitWithUsageStatusBeforeReadingInput) {
  struct Case {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    std::string message;
  };
  // An empty `--token` still counts as given, so the variable doesn't step in. A line break is
  // refused from either source, since in the Authorization header it would end the line and begin
  // a header of its own.
  const Case cases[] = {
      {{}, {}, BridgeTexts::missingToken},
      {{"--port", "9000", "--token"}, {}, BridgeTexts::missingToken},
      {{"--token", ""}, {{"TESSELWICK_TOKEN", "env"}}, BridgeTexts::missingToken},
      {{"--token", "abc\r\nX-Injected: yes"}, {}, BridgeTexts::tokenWithLineBreak},
      {{}, {{"TESSELWICK_TOKEN", "abc\nX-Injected: yes"}}, BridgeTexts::tokenWithLineBreak},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    BridgeProcess bridge(c.arguments, c.environment);
    // The bridge may already have exited; the write then fails and `send` just returns.
    bridge.send("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n");
    const auto outcome = bridge.waitWithInputOpen();  // exits without waiting for the input's end
    EXPECT_EQ(outcome.exitStatus, 64);
    EXPECT_EQ(outcome.error, c.message);
    EXPECT_EQ(outcome.output, "");
  }
}

}  // namespace
}  // namespace tesselwick::testing
