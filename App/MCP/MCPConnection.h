#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "MCP/HTTPRequestParser.h"
#include "MCP/MCPEndpoint.h"
#include "MCP/RequestBudget.h"
#include "Platform/LoopbackListener.h"
#include "Runtime/Workers.h"

namespace tesselwick {

// Serves one accepted connection on the listener's I/O thread: reads one
// request, answers "100-continue" once, hands the complete request to the
// endpoint and sends the one response, then closes. A small body is answered
// on the I/O thread, a large one on a worker, so it never stalls other
// connections. Nothing is answered to a request that stays incomplete until
// the peer's end, an error or the receive deadline. The bytes it holds, the
// request's and then the answer's until it is sent or dropped, count against
// the budget shared by all connections: an answer as it grows, with the room
// its short answers need set aside when the request arrives, and room for an
// answer of unknown size while it is made. A request the budget has no room
// for is told busy before anything runs, or refused as too large when it
// could never have room; once it runs, the answer of what ran is sent.
//
// So what all connections hold passes the budget's limit by at most
// kSmallAnswerBytes for each connection (with the ids past MCPServer::kShortID
// bytes of the requests a batch did not run, which its body held).
class MCPConnection final : public LoopbackListener::Session {
public:
    static constexpr std::size_t kMaxHeaderBytes = 16384;
    static constexpr std::size_t kMaxBodyBytes = 4194304;
    // Decoding a body this small costs less than a trip to a worker and back.
    static constexpr std::size_t kInlineBodyBytes = 65536;
    // A request needing this little room for its answer is taken even when
    // the budget is spent: short answers stay bounded by the number of
    // connections.
    static constexpr std::size_t kSmallAnswerBytes = 65536;

    MCPConnection(LoopbackListener::ConnectionID id, std::weak_ptr<LoopbackListener> listener, MCPEndpoint endpoint,
                  Workers& workers, std::shared_ptr<RequestBudget> budget);

    // The listener's options for serving MCP: a connection it has no room
    // for is told busy.
    static LoopbackListener::Options serving(LoopbackListener::Options options);
    // "503 Service Unavailable" with a Retry-After, closing the connection.
    static const std::string& busyAnswer();
    // The room an answer holding `hold` is given for `bytes` in all, its
    // request holding `requestBytes`: taken within the budget; else taken past
    // it when small or used `anyway`; else never when the request and the
    // answer could not fit even in an empty budget, else busy.
    static MCPServer::Room room(RequestBudget::Hold& hold, std::size_t requestBytes, std::size_t bytes, bool anyway);

    void received(std::string_view bytes, bool finished) override;
    void deadlinePassed() override;

private:
    struct HeldRequest {
        RequestBudget::Hold hold;  // first, so that it is given back after the request is freed
        HTTPRequest request;
    };

    void answer(HTTPRequest request);
    void refuse(LoopbackListener& listener);
    static void respond(const MCPEndpoint& endpoint, std::shared_ptr<HeldRequest> held,
                        const std::weak_ptr<LoopbackListener>& listener, LoopbackListener::ConnectionID id,
                        const std::shared_ptr<RequestBudget>& budget);
    static void send(LoopbackListener& listener, LoopbackListener::ConnectionID id, HTTPResponse response,
                     const std::shared_ptr<RequestBudget::Hold>& hold);

    LoopbackListener::ConnectionID id_;
    std::weak_ptr<LoopbackListener> listener_;
    MCPEndpoint endpoint_;
    Workers& workers_;
    std::shared_ptr<RequestBudget> budget_;
    RequestBudget::Hold hold_;  // before the parser: given back after its bytes are freed
    HTTPRequestParser parser_{kMaxHeaderBytes, kMaxBodyBytes};
    bool sentContinue_ = false;
    bool answered_ = false;
};

}  // namespace tesselwick
