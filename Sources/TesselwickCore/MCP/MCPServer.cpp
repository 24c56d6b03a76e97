#include "MCP/MCPServer.h"

#include <atomic>

namespace tesselwick {

// The messages of one body, answered strictly in order, each awaited before
// the next. A step whose answer comes back at once continues in the loop;
// one whose answer comes later is continued by that answer's completion, so a
// long batch of instant answers never deepens the stack.
class MCPServer::Exchange : public std::enable_shared_from_this<Exchange> {
public:
    Exchange(std::shared_ptr<MCPServer> server, JSONValue::Array messages, bool isBatch, MCPClient client,
             ReplyCompletion completion, std::size_t replyLimit)
        : replyLimit_(replyLimit),
          server_(std::move(server)),
          messages_(std::move(messages)),
          isBatch_(isBatch),
          client_(std::move(client)),
          completion_(std::move(completion)) {}

    void run() {
        while (next_ < messages_.size() && !tooLarge_) {
            // Two arrivals: the answer's and the caller's return. The second continues.
            auto arrivals = std::make_shared<std::atomic<int>>(0);
            auto self = shared_from_this();
            server_->respond(messages_[next_], client_, [self, arrivals](Answer answer) {
                self->record(std::move(answer));
                if (arrivals->fetch_add(1, std::memory_order_acq_rel) == 1) self->run();
            });
            if (arrivals->fetch_add(1, std::memory_order_acq_rel) == 0) return;
        }
        finish();
    }

private:
    void record(Answer answer) {
        const std::size_t kept = answers_.size();
        if (answer.encoded) {
            answers_.push_back(std::move(*answer.encoded));
        } else if (answer.message) {
            try {
                answers_.push_back(answer.message->encodedOrThrow());
            } catch (const JSONEncodeError&) {
                unencodable_ = true;
            }
        }
        if (answers_.size() > kept) {
            answerBytes_ += answers_.back().size() + 1;
            tooLarge_ = answerBytes_ > replyLimit_;
        }
        if (answer.sessionID) sessionID_ = std::move(answer.sessionID);
        ++next_;
    }

    // As the whole reply were encoded at once: a non-finite number anywhere makes it "null".
    void finish() {
        JSONValue::Array().swap(messages_);  // all answered: a large batch's tree goes before its reply is made
        Reply reply{std::nullopt, sessionID_};
        if (tooLarge_) {
            std::vector<std::string>().swap(answers_);
            reply.tooLarge = true;
        } else if (unencodable_) {
            reply.body = "null";
        } else if (isBatch_ && !answers_.empty()) {
            reply.body = joinedAnswers();
        } else if (!answers_.empty()) {
            reply.body = std::move(answers_.front());
        }
        completion_(std::move(reply));
    }

    // The batch's answers as one array, each freed once copied: a large
    // batch never holds its answers twice.
    std::string joinedAnswers() {
        std::size_t size = 1 + answers_.size();
        for (const std::string& answer : answers_) size += answer.size();
        std::string body;
        body.reserve(size);
        body += '[';
        for (std::string& answer : answers_) {
            body.append(body.size() > 1 ? "," : "").append(answer);
            std::string().swap(answer);
        }
        body += ']';
        std::vector<std::string>().swap(answers_);
        return body;
    }

    const std::size_t replyLimit_;
    std::size_t answerBytes_ = 0;
    bool tooLarge_ = false;
    std::shared_ptr<MCPServer> server_;
    JSONValue::Array messages_;
    bool isBatch_;
    MCPClient client_;
    ReplyCompletion completion_;
    std::size_t next_ = 0;
    std::vector<std::string> answers_;  // encoded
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
    JSONValue decoded;
    try {
        decoded = JSONValue::decode(body);
    } catch (const JSONDecodeError&) {
        completion(Reply{error(nullptr, -32700, "Parse error").encoded(), std::nullopt});
        return;
    }
    bool isBatch = decoded.kind() == JSONValue::Kind::array;
    JSONValue::Array messages = isBatch ? std::move(*decoded.mutableArray()) : JSONValue::Array{std::move(decoded)};
    auto exchange = std::make_shared<Exchange>(shared_from_this(), std::move(messages), isBatch, client(sessionID),
                                               std::move(completion), replyLimit_.load());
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
