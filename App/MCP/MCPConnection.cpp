#include "MCP/MCPConnection.h"

#include <utility>

namespace tesselwick {

MCPConnection::MCPConnection(LoopbackListener::ConnectionID id, std::weak_ptr<LoopbackListener> listener,
                             MCPEndpoint endpoint, Workers& workers, std::shared_ptr<RequestBudget> budget)
    : id_(id),
      listener_(std::move(listener)),
      endpoint_(std::move(endpoint)),
      workers_(workers),
      hold_(std::move(budget)) {}

LoopbackListener::Options MCPConnection::serving(LoopbackListener::Options options) {
    options.busyAnswer = busyAnswer();
    return options;
}

const std::string& MCPConnection::busyAnswer() {
    static const std::string answer = HTTPResponse::text(503, HTTPResponse::reason(503)).serialized();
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
    if (held->request.body.size() <= kInlineBodyBytes) return respond(endpoint_, *held, listener_, id_);
    workers_.run(Workers::Priority::userInitiated,
                 [endpoint = endpoint_, held, listener = listener_, id = id_] { respond(endpoint, *held, listener, id); });
}

// The response comes back by connection id: the connection may be gone by then.
void MCPConnection::respond(const MCPEndpoint& endpoint, const HeldRequest& held,
                            const std::weak_ptr<LoopbackListener>& listener, LoopbackListener::ConnectionID id) {
    endpoint.respond(held.request, [listener, id](HTTPResponse response) {
        if (auto live = listener.lock()) live->answer(id, response.serialized());
    });
}

}  // namespace tesselwick
