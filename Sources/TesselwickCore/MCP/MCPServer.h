#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/JSONValue.h"
#include "MCP/MCPClient.h"
#include "MCP/MCPToolProvider.h"

namespace tesselwick {

// Answers the Model Context Protocol as JSON-RPC 2.0, one HTTP body at a time:
// "initialize", "ping", "tools/list" and "tools/call", single messages and
// batches. It keeps the sessions that "initialize" opens.
//
// Threads: handle() is called from the listener's I/O thread (any thread will
// do). The tool provider answers on its own thread (the main loop) whenever it
// is ready; meanwhile handle() keeps serving other bodies, so a body's reply
// is delivered through its completion, called once on whichever thread
// finished that body's last message: the caller's thread when every answer was
// at hand, else the provider's. The session map is the only shared state and
// one mutex guards it; onConnect is called outside that mutex.
//
// Hold the server in a std::shared_ptr: a body that awaits the provider keeps
// the server alive until its reply is delivered.
class MCPServer : public std::enable_shared_from_this<MCPServer> {
public:
    struct Reply {
        std::optional<std::string> body;       // JSON text; absent when nothing is answered (HTTP 202)
        std::optional<std::string> sessionID;  // a session this body's "initialize" opened
        // An answer on its own passes the reply limit, or the body could
        // never have room: none is sent.
        bool tooLarge = false;
        bool busy = false;      // no room to take the body on: nothing was run
        friend bool operator==(const Reply&, const Reply&) = default;
    };
    using ReplyCompletion = std::function<void(Reply)>;
    // Whether there is room: `busy` while others hold it, `never` where the
    // body could not have it even with nothing else held.
    enum class Room { taken, busy, never };
    // Asked for the room a body's reply needs, `bytes` in all, before it is
    // taken: first when the body arrives, for its response head and a short
    // answer to every message, then before each request whose answer's size
    // is not known (kUnknownAnswerBytes more while it runs), and as the reply
    // grows. Without room the body is refused before anything runs (busy, or
    // too large when it never could have room), or a batch stops running its
    // messages, and an answer that finds none is replaced by a short one
    // saying it ran. `anyway` asks for memory that is used regardless (short
    // answers in place of what did not run or was not sent), to be held past
    // the budget.
    using ReplyRoom = std::function<Room(std::size_t bytes, bool anyway)>;
    // Told of every "initialize"; must return at once.
    using ConnectCallback = std::function<void(const MCPClient&)>;

    static constexpr std::size_t kMaxSessions = 64;
    // A large reply keeps this much spare room at its end, so that a response
    // head can be put in front of it without copying it.
    static constexpr std::size_t kReplyHeadroom = 1024;
    // A batch's message left unrun is answered in place with one of these
    // errors, so that the client knows which ran, and why the rest did not:
    // others held the room, or the batch's own answers passed the size limit.
    // An answer that ran but can't be sent is answered the same way, with its
    // id. Room for these answers, with ids of up to kShortID bytes, is set
    // aside when the body arrives.
    static constexpr int kBusyCode = -32000;
    static constexpr std::string_view kNotRunMessage = "Not run: Tesselwick is busy. Try again in a moment.";
    static constexpr std::string_view kNotRunPastLimitMessage =
        "Not run: the batch's answers passed the size limit. Send fewer requests at once.";
    static constexpr std::string_view kNotSentMessage = "It ran, but Tesselwick is too busy to send its answer.";
    static constexpr std::string_view kTooLargeToSendMessage = "It ran, but its answer is too large to send.";
    static constexpr std::size_t kShortID = 16;
    static constexpr std::size_t kNotRunBytes = 64 + std::max({kNotRunMessage.size(), kNotRunPastLimitMessage.size(),
                                                               kNotSentMessage.size(), kTooLargeToSendMessage.size()}) +
                                                kShortID;
    // Held for the answer of a request that asks the tool provider ("tools/call",
    // "tools/list") while it runs: room for an answer this large is there
    // before it runs, and so a batch stops rather than run what it could not
    // hold. 256 of them fill the default budget.
    static constexpr std::size_t kUnknownAnswerBytes = std::size_t{256} << 10;
    // Newest first; the first is the fallback.
    static constexpr std::array<std::string_view, 4> kSupportedVersions = {"2025-11-25", "2025-06-18", "2025-03-26",
                                                                            "2024-11-05"};

    MCPServer(std::shared_ptr<MCPToolProvider> provider, std::string name, std::string version, std::string instructions,
              ConnectCallback onConnect = {});

    // From now on a batch whose answers would pass `bytes` stops running
    // there, so a small batch can't make an answer of any size; a single
    // answer past it is refused as too large.
    void limitReplies(std::size_t bytes) { replyLimit_ = bytes; }

    // Never fails: protocol faults come back as JSON-RPC error objects.
    void handle(std::string_view body, const std::optional<std::string>& sessionID, ReplyCompletion completion);
    // The same over a body the server keeps until the reply is made: a batch's
    // messages are read from it one at a time, as they are answered, and the
    // reply is written straight into one text, the room for it asked of `room`
    // first.
    void handle(std::shared_ptr<const std::string> body, const std::optional<std::string>& sessionID,
                ReplyCompletion completion, ReplyRoom room = {});

    // The JSON-RPC success and error envelopes.
    static JSONValue result(JSONValue id, JSONValue result);
    static JSONValue error(JSONValue id, int code, std::string message);

    // A copy of the session map, by session id.
    std::map<std::string, MCPClient> sessions() const;

private:
    class Exchange;
    struct Answer {
        Answer(std::optional<JSONValue> message = {}, std::optional<std::string> sessionID = {},
               std::optional<std::string> encoded = {})
            : message(std::move(message)), sessionID(std::move(sessionID)), encoded(std::move(encoded)) {}
        std::optional<JSONValue> message;      // absent for notifications and responses
        std::optional<std::string> sessionID;  // opened by "initialize"
        std::optional<std::string> encoded;    // instead of message: its text, made from kept parts
    };
    using AnswerCompletion = std::function<void(Answer)>;

    MCPClient client(const std::optional<std::string>& sessionID) const;
    // With a reason not to run it, a request is answered with it, as not run, instead of dispatched.
    void respond(const JSONValue& message, const MCPClient& client, std::string_view notRun, AnswerCompletion done);
    void dispatch(std::string_view method, const JSONValue& id, const JSONValue::Object& params, const MCPClient& client,
                  AnswerCompletion done);
    Answer initialize(const JSONValue& id, const JSONValue::Object& params);
    std::string openSession(const MCPClient& client);
    void listTools(const JSONValue& id, AnswerCompletion done);
    // The text of result(id, r) for a result r already encoded.
    static std::string resultText(const JSONValue& id, std::string_view encodedResult);
    // The text of error(id, kBusyCode, message).
    static std::string busyText(const JSONValue& id, std::string_view message);
    void callTool(const JSONValue& id, const JSONValue::Object& params, const MCPClient& client, AnswerCompletion done);

    const std::shared_ptr<MCPToolProvider> provider_;
    const std::string name_;
    const std::string version_;
    const std::string instructions_;
    const ConnectCallback onConnect_;
    mutable std::mutex mutex_;                   // guards sessions_ and toolList_
    std::map<std::string, MCPClient> sessions_;  // at most kMaxSessions after any initialize
    std::shared_ptr<const std::string> toolList_;  // the encoded "tools/list" result of fixed tools
    std::atomic<std::size_t> replyLimit_{SIZE_MAX};
};

}  // namespace tesselwick
