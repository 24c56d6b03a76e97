/*
 * Runs a complete server inside the test process: the listener accepts a client, the factory given
 * to it builds an MCPConnection, and that connection passes requests to an MCPServer backed by the
 * fake tools. Tests connect to port and can reach the provider and the listener directly.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "App/MCP/ServiceFixtures.h"
#include "App/MCP/TestClient.h"
#include "Core/MCP/FakeToolProvider.h"
#include "MCP/MCPConnection.h"
#include "Runtime/ThreadWorkers.h"

namespace tesselwick::testing {

// One listener serving MCPConnections on a free port with the fake tools.
struct Service {
    explicit Service(LoopbackListener::Options options, bool toolsAnswerAtOnce = true)
        : provider(std::make_shared<FakeToolProvider>(toolsAnswerAtOnce)),
          server(std::make_shared<MCPServer>(provider, "Tesselwick", "1.0", "")),
          loopback(std::make_shared<LoopbackListener>(MCPConnection::serving(options))) {
        // The factory is handed to the listener itself, so a shared pointer inside it could keep
        // the listener alive for good.
        std::weak_ptr<LoopbackListener> weak = loopback;
        auto listening = loopback->listen(
            0,
            [this, weak](LoopbackListener::ConnectionID id) {
                return std::make_unique<MCPConnection>(id, weak, MCPEndpoint{server, kToken, port}, workers, budget);
            },
            {});
        // Listening on port 0 lets the system choose a free one, known only now. The factory reads
        // it through this, and clients learn it after construction.
        port = listening.port;
    }
    // Runs before the members are destroyed, since connections use the workers, server and budget.
    ~Service() { loopback->shutdown(); }

    // Only builds the request's text, with the right token; the caller sends it.
    std::string post(std::string_view body, std::string_view headers = {}) const {
        return TestClient::post(port, kToken, body, headers);
    }

    ThreadWorkers workers{2, 1};
    std::shared_ptr<FakeToolProvider> provider;
    std::shared_ptr<MCPServer> server;
    std::shared_ptr<RequestBudget> budget = std::make_shared<RequestBudget>();
    std::shared_ptr<LoopbackListener> loopback;
    std::uint16_t port = 0;
};

}  // namespace tesselwick::testing
