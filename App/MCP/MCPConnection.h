#pragma once

#include <memory>
#include <string_view>

#include "MCP/HTTPRequestParser.h"
#include "MCP/MCPEndpoint.h"
#include "Platform/LoopbackListener.h"
#include "Runtime/Workers.h"

namespace tesselwick {

// Serves one accepted connection on the listener's I/O thread: reads one
// request, answers "100-continue" once, hands the complete request to the
// endpoint on a worker (a large body never stalls other connections) and
// sends the one response, then closes. Nothing is answered to a request that
// stays incomplete until the peer's end, an error or the receive deadline.
class MCPConnection final : public LoopbackListener::Session {
public:
    static constexpr std::size_t kMaxHeaderBytes = 16384;
    static constexpr std::size_t kMaxBodyBytes = 4194304;

    MCPConnection(LoopbackListener::ConnectionID id, std::weak_ptr<LoopbackListener> listener, MCPEndpoint endpoint,
                  Workers& workers);

    void received(std::string_view bytes, bool finished) override;
    void deadlinePassed() override;

private:
    void answer(HTTPRequest request);

    LoopbackListener::ConnectionID id_;
    std::weak_ptr<LoopbackListener> listener_;
    MCPEndpoint endpoint_;
    Workers& workers_;
    HTTPRequestParser parser_{kMaxHeaderBytes, kMaxBodyBytes};
    bool sentContinue_ = false;
    bool answered_ = false;
};

}  // namespace tesselwick
