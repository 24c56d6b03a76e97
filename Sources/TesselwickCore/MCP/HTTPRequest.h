#pragma once

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>

namespace tesselwick {

// One HTTP/1.1 request as the loopback endpoint reads it.
struct HTTPRequest {
    struct Parse;

    std::string method;                          // as sent, letter case kept
    std::string path;                            // the target before its first "?", not percent-decoded
    std::map<std::string, std::string> headers;  // lowercased names; repeats joined with ", "
    std::string body;                            // freed of chunked coding

    HTTPRequest() = default;
    // Lowercases every header name.
    HTTPRequest(std::string method, std::string path, const std::map<std::string, std::string>& headers, std::string body);

    // The value of a header by its lowercased name, or nullptr.
    const std::string* header(std::string_view lowercasedName) const;

    // Reads one request from every byte received so far. Pure: for a buffer
    // that grows piece by piece use HTTPRequestParser, which resumes instead.
    static Parse parse(std::string_view data, std::size_t maxHeaderBytes, std::size_t maxBodyBytes);

    friend bool operator==(const HTTPRequest&, const HTTPRequest&) = default;
};

// The outcome of one parse.
struct HTTPRequest::Parse {
    enum class Kind { incomplete, complete, invalid };

    Kind kind = Kind::incomplete;
    bool expectsContinue = false;  // incomplete: the head is in and asks for "100-continue"
    HTTPRequest request;           // complete
    std::size_t consumed = 0;      // complete: bytes from the buffer's start to the request's end
    int status = 0;                // invalid: 400, 413 or 431

    static Parse incomplete(bool expectsContinue) { return {Kind::incomplete, expectsContinue, {}, 0, 0}; }
    static Parse complete(HTTPRequest request, std::size_t consumed) { return {Kind::complete, false, std::move(request), consumed, 0}; }
    static Parse invalid(int status) { return {Kind::invalid, false, {}, 0, status}; }

    // Same case with equal payloads; the other cases' fields do not count.
    friend bool operator==(const Parse& a, const Parse& b);
};

void PrintTo(const HTTPRequest::Parse& parse, std::ostream* out);

}  // namespace tesselwick
