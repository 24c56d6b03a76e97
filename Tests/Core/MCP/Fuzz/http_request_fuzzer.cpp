// Reads the input as one HTTP request twice: whole, and fed in pieces to a
// parser that resumes. Both must agree. A complete request then passes the
// endpoint gate and, when admitted, the MCP server.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzToolProvider.h"
#include "MCP/HTTPRequestParser.h"
#include "MCP/MCPEndpoint.h"

using namespace tesselwick;

namespace {

constexpr std::size_t kMaxHeaderBytes = 1024;
constexpr std::size_t kMaxBodyBytes = 4096;

void require(bool condition) {
    if (!condition) std::abort();
}

const MCPEndpoint& endpoint() {
    static const MCPEndpoint gate{
        std::make_shared<MCPServer>(std::make_shared<FuzzToolProvider>(), "Tesselwick", "1", "Fuzz"), "fuzz-token", 47318};
    return gate;
}

void checkComplete(const HTTPRequest::Parse& outcome, std::size_t size) {
    require(outcome.consumed <= size);
    require(outcome.request.body.size() <= kMaxBodyBytes);
    require(outcome.request.path.find('?') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    HTTPRequest::Parse whole = HTTPRequest::parse(bytes, kMaxHeaderBytes, kMaxBodyBytes);

    // Piece sizes from 1 to 8 bytes, varied by the input itself.
    HTTPRequestParser parser(kMaxHeaderBytes, kMaxBodyBytes);
    std::size_t end = 0;
    HTTPRequest::Parse pieced = HTTPRequest::Parse::incomplete(false);
    while (end < size && pieced.kind == HTTPRequest::Parse::Kind::incomplete) {
        std::size_t piece = std::min<std::size_t>(size - end, data[end] % 8 + 1);
        pieced = parser.append(bytes.substr(end, piece));
        end += piece;
    }
    // Decided on a prefix, the outcome is what a fresh parse of that prefix gives.
    require(pieced == HTTPRequest::parse(bytes.substr(0, end), kMaxHeaderBytes, kMaxBodyBytes));
    if (end == size) require(pieced == whole);

    if (whole.kind == HTTPRequest::Parse::Kind::complete) {
        checkComplete(whole, size);
        bool answered = false;
        endpoint().respond(whole.request, [&](HTTPResponse response) {
            answered = true;
            require(!response.serialized().empty());
        });
        require(answered);
    }
    return 0;
}
