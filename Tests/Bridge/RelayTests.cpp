// Runs the relay in this process on a clock the test moves, against a loopback server.
#include "Relay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <nlohmann/json.hpp>
#include <thread>

#include "BridgeTexts.h"
#include "Support/LoopbackServer.h"

namespace tesselwick::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Holds the server's answers back until the test is done with them.
class Gate {
 public:
  // The condition also covers an open that came before the wait. The ten seconds keep a server
  // handler from hanging for good if a failed assertion leaves the test before open is called.
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 10s, [&] { return open_; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// What the relay writes, read back without blocking.
class Output {
 public:
  // Only the reading end is non-blocking. Both ends stay open until the destructor, so the relay's
  // writer can use fd for as long as this object lives.
  Output() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    read_ = ends[0];
    write_ = ends[1];
    ::fcntl(read_, F_SETFL, O_NONBLOCK);
  }
  ~Output() {
    ::close(read_);
    ::close(write_);
  }
  int fd() const { return write_; }
  // Returns what was written since the last call. As the writing end is still open, there is no
  // end of file to stop at; the loop ends when the empty pipe makes read fail.
  std::string takeAll() {
    std::string bytes;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(read_, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(count));
    return bytes;
  }

 private:
  int read_ = -1;
  int write_ = -1;
};

BridgeSettings settingsFor(uint16_t port) {
  return BridgeSettings::read({"--token", "secret-token", "--port", std::to_string(port)}, {});
}

std::string timedOutAnswer(int id) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", -32000}, {"message", BridgeTexts::timedOut}}}}
             .dump() +
         "\n";
}

// Moves the transfers on in real time until the condition holds, for two seconds at most.
bool performUntil(Relay& relay, const std::function<bool()>& condition) {
  for (int round = 0; round < 1000 && !condition(); ++round) {
    relay.perform();
    std::this_thread::sleep_for(2ms);
  }
  // Asked once more, so a condition met in the very last round still counts.
  return condition();
}

TEST(RelayTest, ToolCallsWaitForTheUserLongerThanOtherMessagesThenSayTheyTimedOut) {
  struct Case {
    const char* name;
    std::string message;
    std::chrono::seconds wait;
    std::string answerAtDeadline;  // empty: nothing is written
  };
  // A batch with a tool call gets the long wait too, but has no single id to answer under, so its
  // deadline passes in silence.
  const Case cases[] = {
      {"tool call", R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"convert"}})", 300s,
       timedOutAnswer(1)},
      {"ping", R"({"jsonrpc":"2.0","id":2,"method":"ping"})", 60s, timedOutAnswer(2)},
      {"tool list", R"({"jsonrpc":"2.0","id":3,"method":"tools/list"})", 60s, timedOutAnswer(3)},
      {"batch with a tool call", R"([{"jsonrpc":"2.0","id":4,"method":"tools/call"}])", 300s, ""},
  };
  // Declared before the server, whose handler refers to it, so it is destroyed after the server.
  Gate gate;
  LoopbackServer server([&](const ReceivedRequest&) {
    gate.wait();
    return CannedReply{200, "{}", {}, 0ms};
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The relay reads this variable through the lambda below; adding to it moves the relay's clock
    // by minutes without any sleep.
    auto now = std::chrono::steady_clock::time_point{};
    Output output;
    LineWriter writer(output.fd());
    Relay relay(settingsFor(server.port()), writer, [&] { return now; });
    const auto sentBefore = server.requests().size();
    relay.relay(c.message);
    // The request must have reached the server before the clock jumps, so that the deadline hits a
    // transfer in progress. The server is shared by the cases, hence the count taken beforehand.
    ASSERT_TRUE(performUntil(relay, [&] { return server.requests().size() > sentBefore; }));

    now += c.wait - 1s;
    relay.perform();
    EXPECT_EQ(output.takeAll(), "");
    EXPECT_FALSE(relay.idle());

    // The deadline itself already counts as passed: a ping is still open at 59 seconds and given
    // up at 60.
    now += 1s;
    relay.perform();
    EXPECT_EQ(output.takeAll(), c.answerAtDeadline);
    EXPECT_TRUE(relay.idle());
  }
  // Releases the handlers of all four requests, which would otherwise sit out their ten seconds.
  gate.open();
}

}  // namespace
}  // namespace tesselwick::testing
