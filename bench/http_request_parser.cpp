// A request that arrives in small pieces: the resuming parser against parsing
// the whole buffer again after every piece.
#include <benchmark/benchmark.h>

#include "MCP/HTTPRequestParser.h"

using namespace tesselwick;

namespace {

constexpr std::size_t kPiece = 256;

std::string slowRequest() {
    std::string request = "POST /mcp HTTP/1.1\r\nHost: localhost:47318\r\nTransfer-Encoding: chunked\r\n";
    for (int i = 0; i < 100; ++i) request += "X-Padding-" + std::to_string(i) + ": " + std::string(60, 'p') + "\r\n";
    request += "\r\n";
    // The chunk size is hexadecimal: 400 is 1,024, and must be changed together with the payload
    // length. The 64 chunks carry 65,536 body bytes, and the zero chunk after them ends the body.
    for (int i = 0; i < 64; ++i) request += "400\r\n" + std::string(1024, 'b') + "\r\n";
    return request + "0\r\n\r\n";
}

void resuming(benchmark::State& state) {
    const std::string request = slowRequest();
    for (auto _ : state) {
        // The parser carries its progress from piece to piece, so each pass over the request needs
        // a new one.
        HTTPRequestParser parser(16384, 4194304);
        HTTPRequest::Parse outcome = HTTPRequest::Parse::incomplete(false);
        for (std::size_t start = 0; start < request.size(); start += kPiece) {
            outcome = parser.append(std::string_view(request).substr(start, kPiece));
        }
        benchmark::DoNotOptimize(outcome);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * request.size()));
}
BENCHMARK(resuming);

void reparsingWholeBuffer(benchmark::State& state) {
    const std::string request = slowRequest();
    for (auto _ : state) {
        HTTPRequest::Parse outcome = HTTPRequest::Parse::incomplete(false);
        // The bound runs one piece past the size so that the last prefix covers the whole request:
        // 600 bytes would give ends 256, 512 and 768, the last cut to 600 by `substr`.
        for (std::size_t end = kPiece; end < request.size() + kPiece; end += kPiece) {
            outcome = HTTPRequest::parse(std::string_view(request).substr(0, end), 16384, 4194304);
        }
        benchmark::DoNotOptimize(outcome);
    }
    // Counts the request once, not the bytes read again, so the rate compares directly with
    // `resuming`.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * request.size()));
}
BENCHMARK(reparsingWholeBuffer);

}  // namespace

BENCHMARK_MAIN();
