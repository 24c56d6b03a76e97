#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "MCP/HTTPRequest.h"

namespace tesselwick {

// Reads one request from a connection's bytes as they arrive. It keeps the
// buffer and remembers how far it has read: where a terminator search stopped,
// where the head ended and which chunk comes next. So every byte is examined a
// bounded number of times however finely a slow sender splits its request, and
// the outcome after each append equals HTTPRequest::parse of the whole buffer.
class HTTPRequestParser {
public:
    HTTPRequestParser(std::size_t maxHeaderBytes, std::size_t maxBodyBytes);

    // Appends the newly received bytes and reads on. Once the outcome is
    // complete or invalid it stays so and further bytes are not kept.
    HTTPRequest::Parse append(std::string_view bytes);

    const std::string& buffer() const { return buffer_; }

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
    HTTPRequest::Parse finish(HTTPRequest::Parse outcome);

    std::size_t maxHeaderBytes_;
    std::size_t maxBodyBytes_;
    std::string buffer_;
    Stage stage_ = Stage::head;
    std::size_t scanFrom_ = 0;  // where the pending terminator search resumes
    HTTPRequest request_;       // the head, once read
    bool expectsContinue_ = false;
    std::size_t bodyStart_ = 0;
    std::size_t bodyLength_ = 0;   // with Content-Length
    std::size_t chunkLine_ = 0;    // start of the next chunk's size line
    std::size_t chunkData_ = 0;    // start of the current chunk's data
    std::size_t chunkSize_ = 0;
    int chunkStatus_ = 0;          // a chunk error's status
    std::size_t bodyEnd_ = 0;      // end of a finished chunked body
    std::optional<HTTPRequest::Parse> outcome_;
};

}  // namespace tesselwick
