/*
 * Builds, queries, compares and prints requests and their parse outcomes. The reading itself is
 * done by HTTPRequestParser; the one-shot parse here just feeds it a whole buffer.
 */
#include "MCP/HTTPRequest.h"

#include <ostream>

#include "Foundation/TextOrder.h"
#include "MCP/HTTPRequestParser.h"

namespace tesselwick {

HTTPRequest::HTTPRequest(std::string method, std::string path, const std::map<std::string, std::string>& headers,
                         std::string body)
    : method(std::move(method)), path(std::move(path)), body(std::move(body)) {
    // The parameter hides the member, hence this->. Names differing only in case collapse into one
    // entry, and the last in the map's order wins: "Host" sorts before "host", so the latter's
    // value stays.
    for (const auto& [name, value] : headers) this->headers[lowercased(name)] = value;
}

const std::string* HTTPRequest::header(std::string_view lowercasedName) const {
    auto entry = headers.find(std::string(lowercasedName));
    // The pointer refers into the map, so it must not outlive the request or that entry.
    return entry == headers.end() ? nullptr : &entry->second;
}

HTTPRequest::Parse HTTPRequest::parse(std::string_view data, std::size_t maxHeaderBytes, std::size_t maxBodyBytes) {
    HTTPRequestParser parser(maxHeaderBytes, maxBodyBytes);
    parser.append(data);
    // The outcome is moved out because the parser that owns it ends with this call.
    return parser.take();
}

bool operator==(const HTTPRequest::Parse& a, const HTTPRequest::Parse& b) {
    // Once kinds match, the switch needs to look at one side's kind only.
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case HTTPRequest::Parse::Kind::incomplete: return a.expectsContinue == b.expectsContinue;
        case HTTPRequest::Parse::Kind::complete: return a.request == b.request && a.consumed == b.consumed;
        case HTTPRequest::Parse::Kind::invalid: return a.status == b.status;
    }
    return false;
}

void PrintTo(const HTTPRequest::Parse& parse, std::ostream* out) {
    switch (parse.kind) {
        case HTTPRequest::Parse::Kind::incomplete:
            *out << "incomplete(expectsContinue: " << (parse.expectsContinue ? "true" : "false") << ")";
            return;
        case HTTPRequest::Parse::Kind::complete:
            *out << "complete(" << parse.request.method << " " << parse.request.path << ", " << parse.request.headers.size()
                 << " headers, body \"" << parse.request.body << "\", consumed " << parse.consumed << ")";
            return;
        case HTTPRequest::Parse::Kind::invalid: *out << "invalid(" << parse.status << ")"; return;
    }
}

}  // namespace tesselwick
