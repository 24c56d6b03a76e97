#include "MCP/MCPServer.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "Foundation/JSONElements.h"

namespace tesselwick {
namespace {

std::string parseErrorText() { return MCPServer::error(nullptr, -32700, "Parse error").encoded(); }

}  // namespace

// The messages of one body, answered strictly in order, each awaited before
// the next. A step whose answer comes back at once continues in the loop;
// one whose answer comes later is continued by that answer's completion, so a
// long batch of instant answers never deepens the stack. A batch's messages
// are read from the body as they come up and each answer is written into the
// reply at once: the body and the reply are all the memory a batch holds.
//
// The room asked for is what the reply holds (its capacity, with the room for
// a response head), a short answer for each message not yet answered, and,
// while a request runs whose answer's size is not known, kUnknownAnswerBytes
// for it. A batch that finds no more room stops running: the answer of what
// ran is kept, and each later message is answered as not run. An answer that
// ran but finds no room is replaced by a short one that says so.
class MCPServer::Exchange : public std::enable_shared_from_this<Exchange> {
public:
    struct Messages {
        std::shared_ptr<const std::string> body;
        std::optional<JSONElements> batch;  // over the body
        std::optional<JSONValue> single;    // when the body is no batch
        std::size_t count = 0;              // how many
    };

    Exchange(std::shared_ptr<MCPServer> server, Messages messages, MCPClient client, ReplyCompletion completion,
             std::size_t replyLimit, ReplyRoom room)
        : replyLimit_(replyLimit),
          room_(std::move(room)),
          server_(std::move(server)),
          messages_(std::move(messages)),
          isBatch_(messages_.batch.has_value()),
          unanswered_(messages_.count),
          client_(std::move(client)),
          completion_(std::move(completion)) {}

    // Whether the body may run: with room to answer every message at least
    // shortly. Else it is answered at once, before anything ran.
    bool admit() {
        if ((isBatch_ ? 2 : 0) + unanswered_ * kNotRunBytes > replyLimit_) return !refuse(Room::never);
        return !refuse(ask(holding()));
    }

    void run() {
        while (!tooLarge_) {
            try {
                message_ = nextMessage();
            } catch (const JSONDecodeError&) {
                malformed();
                break;
            }
            if (!message_) break;
            ++taken_;
            // Room for an answer not yet known while it runs: without it,
            // a body that ran nothing yet is refused, and a batch stops here.
            if (stop_ == Stop::none && asksProvider(*message_)) {
                const Room room = ask(holding() + kUnknownAnswerBytes);
                if (taken_ == 1 && refuse(room)) return;
                stop(room);
            }
            running_ = stop_ == Stop::none;
            // Two arrivals: the answer's and the caller's return. The second
            // continues, so one message's count is done with before the next's starts.
            arrivals_.store(0, std::memory_order_relaxed);
            server_->respond(*message_, client_, notRunMessage(), [self = shared_from_this()](Answer answer) {
                self->record(std::move(answer));
                if (self->arrivals_.fetch_add(1, std::memory_order_acq_rel) == 1) self->run();
            });
            if (arrivals_.fetch_add(1, std::memory_order_acq_rel) == 0) return;
        }
        finish();
    }

private:
    // Why a batch's later requests are not run.
    enum class Stop { none, busy, pastLimit, unreadable };

    std::optional<JSONValue> nextMessage() {
        if (messages_.batch) return messages_.batch->next();
        return std::exchange(messages_.single, std::nullopt);
    }

    Room ask(std::size_t bytes) const { return room_ ? room_(bytes, false) : Room::taken; }

    // The room the reply needs now: what it holds (before its first answer,
    // a head and its brackets) and a short answer to each message not yet answered.
    std::size_t holding() const {
        const std::size_t reply = reply_.empty() ? kReplyHeadroom + (isBatch_ ? 2 : 0) : reply_.capacity();
        return reply + unanswered_ * kNotRunBytes;
    }

    // Answers the body at once, nothing run, when there is no room: true then.
    bool refuse(Room room) {
        if (room == Room::taken) return false;
        completion_(Reply{std::nullopt, std::nullopt, room == Room::never, room == Room::busy});
        return true;
    }

    void stop(Room room) {
        if (room == Room::taken || stop_ != Stop::none) return;
        stop_ = room == Room::never ? Stop::pastLimit : Stop::busy;
    }

    std::string_view notRunMessage() const {
        if (stop_ == Stop::busy) return kNotRunMessage;
        if (stop_ == Stop::pastLimit) return kNotRunPastLimitMessage;
        return {};
    }

    // The requests whose answers the tool provider makes: their size is known
    // only once they are made.
    static bool asksProvider(const JSONValue& message) {
        const JSONValue* method = message["method"];
        const std::string* name = method ? method->textValue() : nullptr;
        return name && (*name == "tools/call" || *name == "tools/list") && message["id"];
    }

    // In place of the answer of a request that ran but can't be sent: its id, and why.
    std::string notSentText(Room room) const {
        static const JSONValue none(nullptr);
        const JSONValue* id = message_ ? (*message_)["id"] : nullptr;
        return busyText(id ? *id : none, room == Room::never ? kTooLargeToSendMessage : kNotSentMessage);
    }

    // A batch found unreadable part-way: nothing more is run. Before its first
    // message it is answered as any unreadable body.
    void malformed() {
        stop_ = Stop::unreadable;
        running_ = false;
        if (taken_ == 0) {
            isBatch_ = false;
            reply_ = parseErrorText();
            return;
        }
        unanswered_ = 0;
        add(parseErrorText());
    }

    void record(Answer&& answer) {
        if (unanswered_ > 0) --unanswered_;
        if (answer.message && !answer.encoded) {
            try {
                answer.encoded = answer.message->encodedOrThrow();
            } catch (const JSONEncodeError&) {
                unencodable_ = true;
            }
        }
        if (answer.encoded) add(std::move(*answer.encoded));
        if (answer.sessionID) sessionID_ = std::move(answer.sessionID);
    }

    void add(std::string answer) {
        if (answer.size() > replyLimit_) {
            tooLarge_ = !isBatch_;
            answer = notSentText(Room::never);
            stop(Room::never);
        }
        if (!isBatch_) return keep(std::move(answer));
        // Room for the closing bracket is asked for all along.
        const std::size_t shortAnswers = unanswered_ * kNotRunBytes;
        const std::size_t size = reply_.size() + 2 + answer.size();
        if (stop_ == Stop::none && size + shortAnswers > replyLimit_) stop(Room::never);
        if (const std::size_t needed = size + kReplyHeadroom; reply_.capacity() < needed) {
            const Room room = running_ ? grow(needed, shortAnswers) : Room::busy;
            if (room != Room::taken) {
                // What ran is kept where the room already held takes it (its
                // own was set aside while it ran), else said to have run.
                if (running_) stop(room);
                if (running_ && ask(needed + shortAnswers) != Room::taken) answer = notSentText(room);
                growAnyway(reply_.size() + 2 + answer.size() + kReplyHeadroom, shortAnswers);
            }
        }
        reply_ += reply_.empty() ? '[' : ',';
        reply_ += answer;
    }

    // A single message's answer: held as it stands, or, without room for it,
    // replaced by a short one that says it ran.
    void keep(std::string answer) {
        if (room_ && !tooLarge_) {
            const Room room = room_(answer.capacity() + kReplyHeadroom, false);
            if (room != Room::taken) {
                answer = notSentText(room);
                room_(answer.capacity() + kReplyHeadroom, true);
            }
        }
        reply_ = std::move(answer);
    }

    // Grows the reply by half again, by an eighth near the end of the budget:
    // each step copies the reply, so where neither has room the batch stops.
    Room grow(std::size_t needed, std::size_t shortAnswers) {
        Room room = Room::taken;
        const std::size_t ahead = std::max(needed, reply_.capacity() + reply_.capacity() / 2);
        for (std::size_t capacity : {ahead, needed + needed / 8}) {
            room = ask(capacity + shortAnswers);
            if (room == Room::taken) {
                reserve(capacity);
                break;
            }
        }
        return room;
    }

    // Once the batch runs no more, the reply grows once to hold the short
    // answers set aside for the rest.
    void growAnyway(std::size_t needed, std::size_t shortAnswers) {
        if (room_) room_(needed + shortAnswers, true);
        reserve(needed + shortAnswers);
    }

    // Exactly: std::string::reserve would round up to twice the capacity.
    void reserve(std::size_t capacity) {
        std::string grown;
        grown.reserve(capacity);
        grown += reply_;
        reply_.swap(grown);
    }

    // As the whole reply were encoded at once: a non-finite number anywhere makes it "null".
    void finish() {
        messages_ = {};  // all answered: the body goes before the reply is sent
        message_.reset();
        Reply reply{std::nullopt, sessionID_};
        if (tooLarge_) {
            reply.tooLarge = true;
        } else if (unencodable_) {
            reply.body = "null";
        } else if (!reply_.empty()) {
            if (isBatch_) reply_ += ']';
            reply.body = std::move(reply_);
        }
        std::string().swap(reply_);
        completion_(std::move(reply));
    }

    const std::size_t replyLimit_;
    const ReplyRoom room_;
    bool tooLarge_ = false;
    Stop stop_ = Stop::none;  // later requests are answered as not run
    bool running_ = false;    // the message being answered was run, not answered as not run
    std::shared_ptr<MCPServer> server_;
    Messages messages_;
    std::optional<JSONValue> message_;  // the one being answered
    bool isBatch_;
    std::size_t unanswered_;  // messages not yet answered, each with a short answer's room set aside
    std::size_t taken_ = 0;   // messages read
    std::atomic<int> arrivals_{0};  // of the message being answered
    MCPClient client_;
    ReplyCompletion completion_;
    std::string reply_;  // the answers so far, encoded; a batch's from its opening bracket
    bool unencodable_ = false;
    std::optional<std::string> sessionID_;
};

MCPServer::MCPServer(std::shared_ptr<MCPToolProvider> provider, std::string name, std::string version,
                     std::string instructions, ConnectCallback onConnect)
    : provider_(std::move(provider)),
      name_(std::move(name)),
      version_(std::move(version)),
      instructions_(std::move(instructions)),
      onConnect_(std::move(onConnect)) {}

void MCPServer::handle(std::string_view body, const std::optional<std::string>& sessionID, ReplyCompletion completion) {
    handle(std::make_shared<const std::string>(body), sessionID, std::move(completion));
}

void MCPServer::handle(std::shared_ptr<const std::string> body, const std::optional<std::string>& sessionID,
                       ReplyCompletion completion, ReplyRoom room) {
    Exchange::Messages messages;
    try {
        const std::size_t start = body->find_first_not_of(" \t\n\r");
        if (start != std::string::npos && (*body)[start] == '[') {
            messages.count = messages.batch.emplace(*body).count();
        } else {
            messages.single = JSONValue::decode(*body);
            messages.count = 1;
        }
    } catch (const JSONDecodeError&) {
        completion(Reply{parseErrorText(), std::nullopt});
        return;
    }
    messages.body = std::move(body);
    auto exchange = std::make_shared<Exchange>(shared_from_this(), std::move(messages), client(sessionID),
                                               std::move(completion), replyLimit_.load(), std::move(room));
    if (exchange->admit()) exchange->run();
}

JSONValue MCPServer::result(JSONValue id, JSONValue result) {
    return JSONValue::object({{"jsonrpc", "2.0"}, {"id", std::move(id)}, {"result", std::move(result)}});
}

JSONValue MCPServer::error(JSONValue id, int code, std::string message) {
    return JSONValue::object({
        {"jsonrpc", "2.0"},
        {"id", std::move(id)},
        {"error", JSONValue::object({{"code", code}, {"message", std::move(message)}})},
    });
}

std::map<std::string, MCPClient> MCPServer::sessions() const {
    std::lock_guard lock(mutex_);
    return sessions_;
}

MCPClient MCPServer::client(const std::optional<std::string>& sessionID) const {
    if (!sessionID) return MCPClient::unknown();
    std::lock_guard lock(mutex_);
    auto entry = sessions_.find(*sessionID);
    return entry == sessions_.end() ? MCPClient::unknown() : entry->second;
}

}  // namespace tesselwick
