#include "MCP/MCPConnection.h"

#include <utility>

namespace tesselwick {

MCPConnection::MCPConnection(LoopbackListener::ConnectionID id, std::weak_ptr<LoopbackListener> listener,
                             MCPEndpoint endpoint, Workers& workers, std::shared_ptr<RequestBudget> budget)
    : id_(id),
      listener_(std::move(listener)),
      endpoint_(std::move(endpoint)),
      workers_(workers),
      budget_(std::move(budget)),
      hold_(budget_) {}

LoopbackListener::Options MCPConnection::serving(LoopbackListener::Options options) {
    options.busyAnswer = busyAnswer();
    return options;
}

const std::string& MCPConnection::busyAnswer() {
    static const std::string answer = MCPEndpoint::busy().serialized();
    return answer;
}

void MCPConnection::received(std::string_view bytes, bool finished) {
    auto listener = listener_.lock();
    if (!listener || answered_) return;
    const HTTPRequest::Parse& outcome = parser_.append(bytes);
    if (outcome.kind == HTTPRequest::Parse::Kind::invalid) {
        answered_ = true;
        hold_.release();
        listener->sendAndClose(id_, HTTPResponse::text(outcome.status, "Bad request").serialized());
        return;
    }
    // Counted as the bytes arrive and as soon as a head declares its body.
    if (!hold_.resize(parser_.expectedBytes())) return refuse(*listener);
    if (outcome.kind == HTTPRequest::Parse::Kind::complete) {
        // Bytes beyond the request are never read.
        answered_ = true;
        listener->stopReceiving(id_);
        answer(std::move(parser_.take().request));
    } else if (finished) {
        listener->close(id_);
    } else if (outcome.expectsContinue && !sentContinue_) {
        sentContinue_ = true;
        listener->send(id_, HTTPResponse::continueLine());
    }
}

void MCPConnection::deadlinePassed() {
    if (answered_) return;
    if (auto listener = listener_.lock()) listener->close(id_);
}

void MCPConnection::refuse(LoopbackListener& listener) {
    answered_ = true;
    // Trimmed after only when what really arrived was large.
    hold_.resize(parser_.heldBytes());
    parser_ = HTTPRequestParser(kMaxHeaderBytes, kMaxBodyBytes);
    hold_.release();
    listener.sendAndClose(id_, busyAnswer());
}

void MCPConnection::answer(HTTPRequest request) {
    // Shared, not copied, on its way to a worker; counted until it is freed.
    auto held = std::make_shared<HeldRequest>(HeldRequest{std::move(hold_), std::move(request)});
    if (held->request.body.size() <= kInlineBodyBytes) return respond(endpoint_, std::move(held), listener_, id_, budget_);
    workers_.run(Workers::Priority::userInitiated,
                 [endpoint = endpoint_, held, listener = listener_, id = id_, budget = budget_]() mutable {
                     respond(endpoint, std::move(held), listener, id, budget);
                 });
}

// The response comes back by connection id: the connection may be gone by
// then. The request is kept until its answer is made; the answer counts as
// it grows.
void MCPConnection::respond(const MCPEndpoint& endpoint, std::shared_ptr<HeldRequest> held,
                            const std::weak_ptr<LoopbackListener>& listener, LoopbackListener::ConnectionID id,
                            const std::shared_ptr<RequestBudget>& budget) {
    auto answerHold = std::make_shared<RequestBudget::Hold>(budget);
    const std::size_t requestBytes = held->hold.bytes();
    const HTTPRequest* request = &held->request;
    endpoint.respond(
        std::shared_ptr<const HTTPRequest>(std::move(held), request),
        [listener, id, answerHold](HTTPResponse response) {
            if (auto live = listener.lock()) send(*live, id, std::move(response), answerHold);
        },
        [answerHold, requestBytes](std::size_t bytes, bool anyway) {
            return room(*answerHold, requestBytes, bytes, anyway);
        });
}

// Held exactly: the server asks for what its reply holds. A small answer may
// always grow, and one that must is held past the budget.
MCPServer::Room MCPConnection::room(RequestBudget::Hold& hold, std::size_t requestBytes, std::size_t bytes,
                                    bool anyway) {
    if (bytes <= hold.bytes() || hold.resize(bytes)) return MCPServer::Room::taken;
    if (anyway || bytes <= kSmallAnswerBytes) {
        hold.force(bytes);
        return MCPServer::Room::taken;
    }
    return requestBytes > hold.limit() || bytes > hold.limit() - requestBytes ? MCPServer::Room::never
                                                                               : MCPServer::Room::busy;
}

// An answer is held, as what its bytes take in memory, until the peer has
// taken it or its connection is gone.
void MCPConnection::send(LoopbackListener& listener, LoopbackListener::ConnectionID id, HTTPResponse response,
                         const std::shared_ptr<RequestBudget::Hold>& hold) {
    std::string bytes = std::move(response).serialized();
    std::string().swap(response.body);
    hold->force(bytes.capacity());
    listener.answer(id, std::move(bytes), [hold] { hold->release(); });
}

}  // namespace tesselwick
