#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "MCP/HTTPRequest.h"

namespace tesselwick {

// Reads one request from a connection's bytes as they arrive. It keeps the
// unread bytes and remembers how far it has read: where a terminator search
// stopped, where the head ended and how much of a chunk is still due. So every
// byte is examined a bounded number of times however finely a slow sender
// splits its request, and the outcome after each append equals
// HTTPRequest::parse of all the bytes so far. Body bytes go straight into the
// request's body as they arrive, so a body is held once; the head and chunk
// framing are dropped once read.
class HTTPRequestParser {
public:
    HTTPRequestParser(std::size_t maxHeaderBytes, std::size_t maxBodyBytes);

    // Appends the newly received bytes and reads on; the outcome stays valid
    // until the next call. Once it is complete or invalid it stays so and
    // further bytes are not kept.
    const HTTPRequest::Parse& append(std::string_view bytes);
    // Moves the outcome out, a complete request's body with it; the parser is
    // spent afterwards.
    HTTPRequest::Parse take() { return std::move(outcome_); }
    // The bytes held now, or sure to be held once a declared body is in.
    std::size_t expectedBytes() const;
    std::size_t heldBytes() const;

private:
    enum class Stage { head, lengthBody, chunkSizeLine, chunkData, lastChunk, finished };
    enum class Step { needMore, advanced, finished };

    HTTPRequest::Parse readOn();
    HTTPRequest::Parse readHead();
    HTTPRequest::Parse readHeadBlock(std::size_t blockLength);
    HTTPRequest::Parse readLengthBody();
    HTTPRequest::Parse readChunkedBody();
    Step readChunkSizeLine();
    Step readChunkData();
    Step readLastChunk();
    void dropRead();
    HTTPRequest::Parse finish(HTTPRequest::Parse outcome);

    std::size_t maxHeaderBytes_;
    std::size_t maxBodyBytes_;
    std::string buffer_;        // bytes not yet dropped: the head, then chunk framing
    std::size_t dropped_ = 0;   // bytes dropped from the front of buffer_ so far
    Stage stage_ = Stage::head;
    std::size_t scanFrom_ = 0;  // where the pending terminator search resumes
    std::size_t read_ = 0;      // with chunks: where the unread bytes in buffer_ start
    HTTPRequest request_;       // the head, once read, and the body so far
    bool expectsContinue_ = false;
    std::size_t bodyStart_ = 0;
    std::size_t bodyLength_ = 0;   // with Content-Length
    std::size_t chunkLeft_ = 0;    // bytes of the current chunk still due
    int chunkStatus_ = 0;          // a chunk error's status
    std::size_t bodyEnd_ = 0;      // end of a finished chunked body, from the first byte
    HTTPRequest::Parse outcome_;
};

}  // namespace tesselwick
