/*
 * Tests HTTPRequest::parse and the resuming HTTPRequestParser against one table of raw requests,
 * each with the outcome it must give. parseCases() builds the table and passes each row through
 * withConsumed(); the suite then runs each row as one buffer and again cut into small pieces.
 * Expected requests are put together by complete(), post() and withHost(), with the header names
 * in lower case. Two tests outside the table cover the HTTPRequest constructor and a long chunked
 * body fed byte by byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "MCP/HTTPRequest.h"
#include "MCP/HTTPRequestParser.h"

namespace tesselwick {
namespace {

using Parse = HTTPRequest::Parse;
using Headers = std::map<std::string, std::string>;

// Counts the head without the blank line that ends it.
constexpr std::size_t kHeaderLimit = 16384;
// The Content-Length rows spell this number out: 4194304 waits for its body, 4194305 is refused
// with 413. Change them together.
constexpr std::size_t kBodyLimit = 4194304;

// A complete outcome's `consumed` is filled in: all of `data` but `tail`.
struct ParseCase {
    // Also becomes the test's name once its punctuation is replaced, so it must stay unique after
    // that.
    const char* name;
    std::string data;
    // Parse::incomplete(true) stands for a request that sent Expect: 100-continue, in any letter
    // case, and whose body has not fully arrived. Once the body is there, the outcome is an
    // ordinary complete one.
    Parse expected;
    // Bytes that follow a complete request in the buffer and must not be counted as part of it.
    std::string tail = "";
    std::size_t maxHeaderBytes = kHeaderLimit;
    std::size_t maxBodyBytes = kBodyLimit;
};

// GoogleTest finds this by the argument's type, so it has to stay in ParseCase's namespace.
// Failures then show the row's name instead of a dump of the object.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

ParseCase withConsumed(ParseCase c) {
    // Must run before the tail is appended, or consumed would include it. With "hello" as the body
    // and "EXTRA" as the tail, consumed ends after "hello". Other kinds of outcome keep the value
    // they were built with.
    if (c.expected.kind == Parse::Kind::complete) c.expected.consumed = c.data.size();
    c.data += c.tail;
    return c;
}

// The 0 is a placeholder for consumed, which withConsumed() replaces when the table is built.
Parse complete(const char* method, const char* path, const Headers& headers, const std::string& body) {
    return Parse::complete(HTTPRequest(method, path, headers, body), 0);
}

Parse post(const Headers& headers, const std::string& body) { return complete("POST", "/mcp", headers, body); }

// A head of exactly `length` bytes before its blank line.
std::string headOfLength(std::size_t length) {
    // This start is 23 bytes long, so length must be at least 23; below that the subtraction wraps
    // around. parseCases() relies on the same number when it takes the expected X-Pad value with
    // substr(23).
    std::string head = "GET / HTTP/1.1\r\nX-Pad: ";
    head.append(length - head.size(), 'a');
    return head;
}

// Ends after the Host line without the blank line, so a row can add header lines and must then
// close the head itself.
const std::string kHead = "POST /mcp HTTP/1.1\r\nHost: localhost:47318\r\n";
const Headers kHost = {{"host", "localhost:47318"}};

Headers withHost(Headers extra) {
    // insert keeps entries that are already there, so a "host" given in extra would win over the
    // usual one.
    extra.insert(kHost.begin(), kHost.end());
    return extra;
}

// A row lists name, data, expected outcome, tail and the two limits; rows that set a limit pass an
// empty tail to reach it. The expected status is 431 for a head that is too long or not valid
// UTF-8, 413 for a body over its limit and 400 for other malformed input. A body that is too large
// is refused as soon as its size is known, before its data arrives.
std::vector<ParseCase> parseCases() {
    // Exactly as long as the 64-byte limit its rows set. With its full blank line it is accepted,
    // but with only "\r\n" after it the buffer holds 66 bytes and no finished head, which gives
    // 431.
    std::string exact = headOfLength(64);
    // Several numbers sit right at an edge. 18446744073709551621 and hexadecimal 10000000000000005
    // are both 2^64 + 5, so a parser that wrapped would read 5 and accept "hello". The largest
    // signed 64-bit value still parses and is therefore too large (413), not malformed (400). With
    // a body limit of 10, chunks of 8 and 2 fit, while 8 and 3 fail at the second size line. "2;"
    // plus 198 characters makes a size line of exactly 200 bytes, and "X: " plus 197 a trailer of
    // the same length.
    std::vector<ParseCase> cases = {
        // Head and its limits.
        {"partial head", "POST /mcp HTTP/1.1\r\nHost: loc", Parse::incomplete(false)},
        {"partial head past the limit", std::string(65, 'a'), Parse::invalid(431), "", 64},
        {"partial head at the limit", std::string(64, 'a'), Parse::incomplete(false), "", 64},
        {"head of exactly the limit", exact + "\r\n\r\n",
         complete("GET", "/", {{"x-pad", exact.substr(23)}}, ""), "", 64},
        {"head one byte over the limit", headOfLength(65) + "\r\n\r\n", Parse::invalid(431), "", 64},
        {"fitting head whose blank line has not arrived", exact + "\r\n", Parse::invalid(431), "", 64},
        {"head not UTF-8", "GET / HTTP/1.1\r\nX: \xC0\xAF\r\n\r\n", Parse::invalid(431)},
        {"head with a surrogate", "GET / HTTP/1.1\r\nX: \xED\xA0\x80\r\n\r\n", Parse::invalid(431)},

        // Request line.
        {"runs of spaces and a query", "POST  /mcp?x=1  HTTP/1.1\r\n\r\n", post({}, "")},
        {"any HTTP/1 version", "POST /mcp HTTP/1.0\r\n\r\n", post({}, "")},
        {"HTTP/2", "POST /mcp HTTP/2\r\n\r\n", Parse::invalid(400)},
        {"two tokens", "POST /mcp\r\n\r\n", Parse::invalid(400)},
        {"four tokens", "POST /mcp HTTP/1.1 x\r\n\r\n", Parse::invalid(400)},
        {"tab is no separator", "POST\t/mcp HTTP/1.1\r\n\r\n", Parse::invalid(400)},
        {"empty request line", "\r\n\r\n", Parse::invalid(400)},
        {"method case kept", "pOsT /mcp HTTP/1.1\r\n\r\n",
         complete("pOsT", "/mcp", {}, "")},

        // Header lines.
        {"repeated header joined", kHead + "Accept: a\r\nAccept: b\r\n\r\n", post(withHost({{"accept", "a, b"}}), "")},
        {"line without a colon", kHead + "Broken\r\n\r\n", Parse::invalid(400)},
        {"empty header name", kHead + ": value\r\n\r\n", Parse::invalid(400)},
        {"blank header name", kHead + " \t: value\r\n\r\n", Parse::invalid(400)},
        {"lone LF stays in the value", kHead + "X-A: 1\nX-B: 2\r\n\r\n", post(withHost({{"x-a", "1\nX-B: 2"}}), "")},
        {"folded line is its own header", kHead + "X-A: 1\r\n X-B: 2\r\n\r\n",
         post(withHost({{"x-a", "1"}, {"x-b", "2"}}), "")},
        {"tab and no-break space trimmed", kHead + "\tX-Name \xC2\xA0:\t value \xE3\x80\x80\r\n\r\n",
         post(withHost({{"x-name", "value"}}), "")},
        {"names lowercased beyond ASCII", kHead + "X-\xC3\x84: 1\r\n\r\n", post(withHost({{"x-\xC3\xA4", "1"}}), "")},

        // Content-Length.
        {"no length means no body", kHead + "\r\n", post(kHost, ""), "extra"},
        {"body and trailing bytes", kHead + "Content-Length: 5\r\n\r\nhello",
         post(withHost({{"content-length", "5"}}), "hello"), "EXTRA"},
        {"body still arriving", kHead + "Content-Length: 10\r\n\r\nhello", Parse::incomplete(false)},
        {"plus sign", kHead + "Content-Length: +5\r\n\r\nhello", post(withHost({{"content-length", "+5"}}), "hello")},
        {"minus zero", kHead + "Content-Length: -0\r\n\r\n", post(withHost({{"content-length", "-0"}}), "")},
        {"negative length", kHead + "Content-Length: -1\r\n\r\n", Parse::invalid(400)},
        {"length not a number", kHead + "Content-Length: five\r\n\r\n", Parse::invalid(400)},
        {"empty length", kHead + "Content-Length:\r\n\r\n", Parse::invalid(400)},
        {"hexadecimal length", kHead + "Content-Length: 0x5\r\n\r\nhello", Parse::invalid(400)},
        {"two lengths", kHead + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nhello", Parse::invalid(400)},
        {"length past 64 bits does not wrap", kHead + "Content-Length: 18446744073709551621\r\n\r\nhello",
         Parse::invalid(400)},
        {"largest length is too large", kHead + "Content-Length: 9223372036854775807\r\n\r\n", Parse::invalid(413)},
        {"length over the limit before any body", kHead + "Content-Length: 4194305\r\n\r\n", Parse::invalid(413)},
        {"length at the limit waits", kHead + "Content-Length: 4194304\r\n\r\n", Parse::incomplete(false)},

        // Expect: 100-continue.
        {"expect continue", kHead + "Expect: 100-Continue\r\nContent-Length: 10\r\n\r\n", Parse::incomplete(true)},
        {"expect continue with its body", kHead + "Expect: 100-continue\r\nContent-Length: 2\r\n\r\nhi",
         post(withHost({{"expect", "100-continue"}, {"content-length", "2"}}), "hi")},
        {"other expectation", kHead + "Expect: 200-ok\r\nContent-Length: 10\r\n\r\n", Parse::incomplete(false)},
        {"expect continue in a chunked body", kHead + "Expect: 100-CONTINUE\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhe",
         Parse::incomplete(true)},

        // Chunked coding.
        {"chunked", kHead + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
         post(withHost({{"transfer-encoding", "chunked"}}), "hello world"), "NEXT"},
        {"gzip then chunked, length ignored",
         kHead + "Transfer-Encoding: gzip, Chunked\r\nContent-Length: 99\r\n\r\n2\r\nhi\r\n0\r\n\r\n",
         post(withHost({{"transfer-encoding", "gzip, Chunked"}, {"content-length", "99"}}), "hi")},
        {"extension and trailers", kHead + "Transfer-Encoding: chunked\r\n\r\n2;name=value\r\nhi\r\n0\r\nX-T: 1\r\nX-U: 2\r\n\r\n",
         post(withHost({{"transfer-encoding", "chunked"}}), "hi")},
        {"size in upper case with spaces", kHead + "Transfer-Encoding: chunked\r\n\r\n A \r\n0123456789\r\n0\r\n\r\n",
         post(withHost({{"transfer-encoding", "chunked"}}), "0123456789")},
        {"empty pieces before the size", kHead + "Transfer-Encoding: chunked\r\n\r\n;;2;x\r\nhi\r\n0\r\n\r\n",
         post(withHost({{"transfer-encoding", "chunked"}}), "hi")},
        {"minus zero ends the body", kHead + "Transfer-Encoding: chunked\r\n\r\n-0\r\n\r\n",
         post(withHost({{"transfer-encoding", "chunked"}}), "")},
        {"negative size", kHead + "Transfer-Encoding: chunked\r\n\r\n-1\r\nx\r\n0\r\n\r\n", Parse::invalid(400)},
        {"empty size line", kHead + "Transfer-Encoding: chunked\r\n\r\n\r\n", Parse::invalid(400)},
        {"size not hexadecimal", kHead + "Transfer-Encoding: chunked\r\n\r\n5g\r\nhello\r\n", Parse::invalid(400)},
        {"size past 64 bits does not wrap", kHead + "Transfer-Encoding: chunked\r\n\r\n10000000000000005\r\nhello\r\n",
         Parse::invalid(400)},
        {"largest size is too large", kHead + "Transfer-Encoding: chunked\r\n\r\n7FFFFFFFFFFFFFFF\r\n", Parse::invalid(413)},
        {"chunks over the limit before their data", kHead + "Transfer-Encoding: chunked\r\n\r\n8\r\n12345678\r\n3\r\n",
         Parse::invalid(413), "", kHeaderLimit, 10},
        {"chunks filling the limit", kHead + "Transfer-Encoding: chunked\r\n\r\n8\r\n12345678\r\n2\r\nab\r\n0\r\n\r\n",
         post(withHost({{"transfer-encoding", "chunked"}}), "12345678ab"), "", kHeaderLimit, 10},
        {"data without its line end", kHead + "Transfer-Encoding: chunked\r\n\r\n2\r\nhiX\r\n0\r\n\r\n", Parse::invalid(400)},
        {"size line still arriving", kHead + "Transfer-Encoding: chunked\r\n\r\n5", Parse::incomplete(false)},
        {"data still arriving", kHead + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r", Parse::incomplete(false)},
        {"last chunk without its blank line", kHead + "Transfer-Encoding: chunked\r\n\r\n0\r\n", Parse::incomplete(false)},
        {"last chunk with half a blank line", kHead + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r", Parse::incomplete(false)},
        {"trailer still arriving", kHead + "Transfer-Encoding: chunked\r\n\r\n0\r\nX-T: 1\r\n", Parse::incomplete(false)},
        // Size lines and trailers are bounded like the head (here 200 bytes).
        {"size line at the bound", kHead + "Transfer-Encoding: chunked\r\n\r\n2;" + std::string(198, 'x') + "\r\nhi\r\n0\r\n\r\n",
         post(withHost({{"transfer-encoding", "chunked"}}), "hi"), "", 200},
        {"size line past the bound", kHead + "Transfer-Encoding: chunked\r\n\r\n2;" + std::string(199, 'x') + "\r\nhi\r\n",
         Parse::invalid(400), "", 200},
        {"endless size line", kHead + "Transfer-Encoding: chunked\r\n\r\n2;" + std::string(300, 'x'), Parse::invalid(400),
         "", 200},
        {"trailers at the bound", kHead + "Transfer-Encoding: chunked\r\n\r\n0\r\nX: " + std::string(197, 't') + "\r\n\r\n",
         post(withHost({{"transfer-encoding", "chunked"}}), ""), "", 200},
        {"endless trailer", kHead + "Transfer-Encoding: chunked\r\n\r\n0\r\nX: " + std::string(300, 't'),
         Parse::invalid(400), "", 200},
    };
    // Taken by reference so that the finished row replaces the one in the table.
    for (ParseCase& c : cases) c = withConsumed(std::move(c));
    return cases;
}

// Adds nothing to the base class; it ties both TEST_P bodies to the rows supplied below.
class HTTPRequestParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(HTTPRequestParseTest, ParsesWholeBuffer) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(HTTPRequest::parse(c.data, c.maxHeaderBytes, c.maxBodyBytes), c.expected);
}

// Fed in pieces, the parser resumes where it stopped; after every piece its
// outcome must equal a fresh parse of all the bytes so far.
TEST_P(HTTPRequestParseTest, ResumingMatchesFreshParseAtEveryPrefix) {
    const ParseCase& c = GetParam();
    // Size 1 stops at every prefix; the others make a piece span line ends and run from one part
    // of the request into the next, or into the tail.
    for (std::size_t pieceSize : {1, 2, 3, 5}) {
        // The parser keeps its state between calls, so each piece size needs a new one.
        HTTPRequestParser parser(c.maxHeaderBytes, c.maxBodyBytes);
        std::optional<Parse> decided;
        for (std::size_t start = 0; start < c.data.size(); start += pieceSize) {
            std::size_t end = std::min(c.data.size(), start + pieceSize);
            Parse outcome = parser.append(std::string_view(c.data).substr(start, end - start));
            // Feeding goes on after the decision, so later bytes, the tail among them, are shown
            // not to alter it.
            if (decided) {
                EXPECT_EQ(outcome, *decided) << "a decided outcome stays";
                continue;
            }
            // The reference is a fresh parse of the prefix, not c.expected, because a cut can
            // decide earlier than the whole buffer. The 64-byte head at its limit completes when
            // parsed whole, but is 431 once 66 bytes have come without the full blank line. ASSERT
            // ends the test at the first mismatch, as the later prefixes would only repeat it.
            ASSERT_EQ(outcome, HTTPRequest::parse(c.data.substr(0, end), c.maxHeaderBytes, c.maxBodyBytes))
                << "piece size " << pieceSize << ", prefix " << end;
            if (outcome.kind != Parse::Kind::incomplete) decided = outcome;
        }
    }
}

// GoogleTest takes only letters, digits and underscores in these names, so "HTTP/2" becomes
// "HTTP_2".
INSTANTIATE_TEST_SUITE_P(Cases, HTTPRequestParseTest, ::testing::ValuesIn(parseCases()),
                         [](const ::testing::TestParamInfo<ParseCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // char values.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

TEST(HTTPRequestTest, InitializerLowercasesHeaderNames) {
    HTTPRequest request("POST", "/mcp", {{"Mcp-Session-Id", "A"}}, "");
    // header() returns a pointer, so the test has to stop here on null before the next line reads
    // through it.
    ASSERT_NE(request.header("mcp-session-id"), nullptr);
    EXPECT_EQ(*request.header("mcp-session-id"), "A");
    // Names that differ only in letter case make equal requests, which lets the table write its
    // expected headers in lower case. Values still count, as the next check shows.
    EXPECT_EQ(request, HTTPRequest("POST", "/mcp", {{"mcp-session-id", "A"}}, ""));
    EXPECT_NE(request, HTTPRequest("POST", "/mcp", {{"mcp-session-id", "B"}}, ""));
}

TEST(HTTPRequestTest, ChunkedBodyOfManySmallPiecesCompletes) {
    std::string data = kHead + "Transfer-Encoding: chunked\r\n\r\n";
    std::string expectedBody;
    // Each turn adds a chunk of one byte, 6 bytes with its framing. The letters run through the
    // alphabet, so a lost, repeated or swapped chunk would change the body.
    for (int i = 0; i < 2000; ++i) {
        data += "1\r\n" + std::string(1, static_cast<char>('a' + i % 26)) + "\r\n";
        expectedBody += static_cast<char>('a' + i % 26);
    }
    data += "0\r\n\r\n";
    HTTPRequestParser parser(kHeaderLimit, kBodyLimit);
    Parse outcome = Parse::incomplete(false);
    // The view points at the loop's own copy of the byte, which is gone after the turn, so the
    // parser has to store what it needs. Only the last outcome is kept; that is enough, since an
    // early refusal would stay.
    for (char byte : data) outcome = parser.append(std::string_view(&byte, 1));
    ASSERT_EQ(outcome.kind, Parse::Kind::complete);
    EXPECT_EQ(outcome.request.body, expectedBody);
    // Counted from the start of the request over all calls, not within the last piece.
    EXPECT_EQ(outcome.consumed, data.size());
}

}  // namespace
}  // namespace tesselwick
