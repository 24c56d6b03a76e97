/*
 * Polls for results that other threads produce, and holds the token and JSON-RPC bodies that the
 * service tests send.
 */
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace tesselwick::testing {

// Waits for a condition that another thread makes true; false after `limit`.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto end = std::chrono::steady_clock::now() + limit;
    // The condition runs on the calling thread, at least once even with a zero limit, so whatever
    // it reads must be synchronised with the thread that changes it.
    while (!condition()) {
        // Time is checked only between calls, so a condition that blocks can overrun the limit.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Endpoint and requests must carry the same token: the load test that posts with "wrong" expects
// 401 or 503.
inline constexpr const char* kToken = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNO_-";

inline const char* kInitialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"probe","version":"2"}}})";
inline const char* kListTools = R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})";
inline const char* kCallEcho =
    R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"echo","arguments":{"x":1}}})";

}  // namespace tesselwick::testing
