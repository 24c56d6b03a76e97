#include "MCP/MCPServer.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "Foundation/JSONElements.h"

namespace tesselwick {

// The messages of one body, answered strictly in order, each awaited before
// the next. A step whose answer comes back at once continues in the loop;
// one whose answer comes later is continued by that answer's completion, so a
// long batch of instant answers never deepens the stack. A batch's messages
// are read from the body as they come up and each answer is written into the
// reply at once: the body and the reply are all the memory a batch holds.
class MCPServer::Exchange : public std::enable_shared_from_this<Exchange> {
public:
    struct Messages {
        std::shared_ptr<const std::string> body;
        std::optional<JSONElements> batch;  // over the body
        std::optional<JSONValue> single;    // when the body is no batch
    };

    Exchange(std::shared_ptr<MCPServer> server, Messages messages, MCPClient client, ReplyCompletion completion,
             std::size_t replyLimit, ReplyRoom room)
        : replyLimit_(replyLimit),
          room_(std::move(room)),
          server_(std::move(server)),
          messages_(std::move(messages)),
          isBatch_(messages_.batch.has_value()),
          client_(std::move(client)),
          completion_(std::move(completion)) {}

    void run() {
        while (!tooLarge_) {
            std::optional<JSONValue> message = nextMessage();
            if (!message) break;
            // Two arrivals: the answer's and the caller's return. The second continues.
            auto arrivals = std::make_shared<std::atomic<int>>(0);
            auto self = shared_from_this();
            server_->respond(*message, client_, [self, arrivals](Answer answer) {
                self->record(std::move(answer));
                if (arrivals->fetch_add(1, std::memory_order_acq_rel) == 1) self->run();
            });
            if (arrivals->fetch_add(1, std::memory_order_acq_rel) == 0) return;
        }
        finish();
    }

private:
    std::optional<JSONValue> nextMessage() {
        if (messages_.batch) return messages_.batch->next();
        return std::exchange(messages_.single, std::nullopt);
    }

    void record(Answer answer) {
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

    // A batch's reply grows by doubling, with room for a response head left
    // at its end; room for the closing bracket is asked for all along.
    void add(std::string answer) {
        answerBytes_ += answer.size() + 1;
        const std::size_t needed = reply_.size() + answer.size() + (isBatch_ ? 2 : 0);
        if (answerBytes_ > replyLimit_ || (room_ && !room_(needed))) {
            tooLarge_ = true;
            std::string().swap(reply_);
            return;
        }
        if (!isBatch_) {
            reply_ = std::move(answer);
            return;
        }
        if (reply_.capacity() < needed + kReplyHeadroom) {
            reply_.reserve(std::max(reply_.capacity() * 2, needed + kReplyHeadroom));
        }
        reply_ += reply_.empty() ? '[' : ',';
        reply_ += answer;
    }

    // As the whole reply were encoded at once: a non-finite number anywhere makes it "null".
    void finish() {
        messages_ = {};  // all answered: the body goes before the reply is sent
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
    std::size_t answerBytes_ = 0;
    bool tooLarge_ = false;
    std::shared_ptr<MCPServer> server_;
    Messages messages_;
    const bool isBatch_;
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
            messages.batch.emplace(*body);
        } else {
            messages.single = JSONValue::decode(*body);
        }
    } catch (const JSONDecodeError&) {
        completion(Reply{error(nullptr, -32700, "Parse error").encoded(), std::nullopt});
        return;
    }
    messages.body = std::move(body);
    auto exchange = std::make_shared<Exchange>(shared_from_this(), std::move(messages), client(sessionID),
                                               std::move(completion), replyLimit_.load(), std::move(room));
    exchange->run();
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
