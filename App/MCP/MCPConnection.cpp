#include "MCP/MCPConnection.h"

#include <utility>

namespace tesselwick {

MCPConnection::MCPConnection(LoopbackListener::ConnectionID id, std::weak_ptr<LoopbackListener> listener,
                             MCPEndpoint endpoint, Workers& workers)
    : id_(id), listener_(std::move(listener)), endpoint_(std::move(endpoint)), workers_(workers) {}

void MCPConnection::received(std::string_view bytes, bool finished) {
    auto listener = listener_.lock();
    if (!listener || answered_) return;
    HTTPRequest::Parse outcome = parser_.append(bytes);
    switch (outcome.kind) {
        case HTTPRequest::Parse::Kind::invalid:
            answered_ = true;
            listener->sendAndClose(id_, HTTPResponse::text(outcome.status, "Bad request").serialized());
            return;
        case HTTPRequest::Parse::Kind::complete:
            // Bytes beyond the request are never read.
            answered_ = true;
            listener->stopReceiving(id_);
            answer(std::move(outcome.request));
            return;
        case HTTPRequest::Parse::Kind::incomplete:
            if (finished) {
                listener->close(id_);
            } else if (outcome.expectsContinue && !sentContinue_) {
                sentContinue_ = true;
                listener->send(id_, HTTPResponse::continueLine());
            }
            return;
    }
}

void MCPConnection::deadlinePassed() {
    if (answered_) return;
    if (auto listener = listener_.lock()) listener->close(id_);
}

void MCPConnection::answer(HTTPRequest request) {
    // The response comes back by connection id: the connection may be gone by then.
    workers_.run(Workers::Priority::userInitiated,
                 [endpoint = endpoint_, request = std::move(request), weakListener = listener_, id = id_] {
                     endpoint.respond(request, [weakListener, id](HTTPResponse response) {
                         auto listener = weakListener.lock();
                         if (!listener) return;
                         listener->post([weakListener, id, bytes = response.serialized()]() mutable {
                             if (auto live = weakListener.lock()) live->sendAndClose(id, std::move(bytes));
                         });
                     });
                 });
}

}  // namespace tesselwick
