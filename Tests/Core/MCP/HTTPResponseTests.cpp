/*
 * Pins the exact bytes that an HTTPResponse turns into. The tests compare whole serialized
 * strings, so header order, the blank line before the body and the body's byte count are all fixed
 * here, and a change to one of them fails a comparison. Each test builds its own response, so none
 * depends on another having run first.
 */
#include <gtest/gtest.h>

#include "MCP/HTTPResponse.h"

namespace tesselwick {
namespace {

using namespace std::string_literals;

// A status without a phrase of its own still gets one: 299 and 100 both fall back to "Status", so
// the status line never ends after the number.
TEST(HTTPResponseTest, ReasonPhrases) {
    const std::vector<std::pair<int, std::string_view>> cases = {
        {200, "OK"},
        {202, "Accepted"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {413, "Content Too Large"},
        {415, "Unsupported Media Type"},
        {431, "Request Header Fields Too Large"},
        {503, "Service Unavailable"},
        {299, "Status"},
        {100, "Status"},
    };
    for (const auto& [status, phrase] : cases) EXPECT_EQ(HTTPResponse::reason(status), phrase) << status;
}

TEST(HTTPResponseTest, TextWritesContentTypeFirstThenOwnHeadersThenFixedOnes) {
    HTTPResponse response = HTTPResponse::text(404, "Not found", {{"X-Extra", "1"}});
    EXPECT_EQ(response.serialized(),
              "HTTP/1.1 404 Not Found\r\n"
              "Content-Type: text/plain; charset=utf-8\r\n"
              "X-Extra: 1\r\n"
              "Content-Length: 9\r\n"
              "Connection: close\r\n"
              "Cache-Control: no-store\r\n"
              "\r\n"
              "Not found");
}

TEST(HTTPResponseTest, FixedHeadersFollowWhateverTheResponseHolds) {
    // The length 3 is given because a string built from the bare literal would stop at the zero
    // byte. Content-Length has to say 3, and the expected text carries the same byte through its s
    // suffix.
    HTTPResponse response{299, {{"content-length", "999"}, {"Connection", "keep-alive"}}, std::string("a\0b", 3)};
    EXPECT_EQ(response.serialized(), "HTTP/1.1 299 Status\r\n"
                                                 "content-length: 999\r\n"
                                                 "Connection: keep-alive\r\n"
                                                 "Content-Length: 3\r\n"
                                                 "Connection: close\r\n"
                                                 "Cache-Control: no-store\r\n"
                                                 "\r\n"
                                                 "a\0b"s);
}

// Taken apart, a response gives the same bytes, in its body's own buffer
// when that has the room for the head.
TEST(HTTPResponseTest, SerializingATakenResponseGivesTheSameBytes) {
    // The head comes to 140 bytes here, so spare room of 0 or 100 is too little and 1024 is
    // enough.
    for (std::size_t spare : {std::size_t{0}, std::size_t{100}, std::size_t{1024}}) {
        SCOPED_TRACE(spare);
        HTTPResponse response{200, {{"Content-Type", "application/json"}, {"Mcp-Session-Id", "abc"}}, {}};
        response.body.reserve(300000 + spare);
        response.body.assign(300000, 'x');
        const std::string expected = response.serialized();
        // The address is noted before the move, since afterwards the body may no longer own that
        // buffer.
        const char* buffer = response.body.data();
        const std::string taken = std::move(response).serialized();
        // Compared with == so that a failure does not print two strings of 300000 bytes.
        EXPECT_TRUE(taken == expected);
        EXPECT_EQ(taken.data() == buffer, spare == 1024);
    }
}

TEST(HTTPResponseTest, HeaderLookupIgnoresCaseAndTakesTheFirst) {
    HTTPResponse response{200, {{"Allow", "POST"}, {"ALLOW", "GET"}}, ""};
    EXPECT_EQ(response.header("allow"), "POST");
    EXPECT_EQ(response.header("Content-Type"), std::nullopt);
}

TEST(HTTPResponseTest, ContinueLine) {
    EXPECT_EQ(HTTPResponse::continueLine(), "HTTP/1.1 100 Continue\r\n\r\n");
    EXPECT_EQ(HTTPResponse::continueLine().size(), 25u);
    // Equal addresses show that both calls refer to one lasting string, not to a fresh copy.
    EXPECT_EQ(&HTTPResponse::continueLine(), &HTTPResponse::continueLine());
}

}  // namespace
}  // namespace tesselwick
