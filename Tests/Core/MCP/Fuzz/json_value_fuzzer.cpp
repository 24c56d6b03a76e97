// Decodes the input as JSON: what decodes must encode to text that decodes to
// an equal value and encodes the same again. The input then goes to the MCP
// server as a request body, whose reply must be JSON.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzToolProvider.h"
#include "MCP/MCPServer.h"

using namespace tesselwick;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

MCPServer& server() {
    static const auto shared = std::make_shared<MCPServer>(std::make_shared<FuzzToolProvider>(), "Tesselwick", "1", "Fuzz");
    return *shared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        JSONValue value = JSONValue::decode(bytes);
        std::string text = value.encoded();
        JSONValue again = JSONValue::decode(text);
        require(again == value);
        require(again.encoded() == text);
    } catch (const JSONDecodeError&) {
    }

    bool answered = false;
    server().handle(bytes, std::nullopt, [&](MCPServer::Reply reply) {
        answered = true;
        if (reply.body) JSONValue::decode(*reply.body);  // throws, and so fails, on bad JSON
    });
    require(answered);
    return 0;
}
