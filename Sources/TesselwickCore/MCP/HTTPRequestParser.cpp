#include "MCP/HTTPRequestParser.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "Foundation/TextOrder.h"
#include "MCP/HTTPText.h"

namespace tesselwick {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeadEnd = "\r\n\r\n";

std::optional<unsigned> digitValue(char c, unsigned base) {
    unsigned value;
    if (c >= '0' && c <= '9') value = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'z') value = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'Z') value = static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
    if (value >= base) return std::nullopt;
    return value;
}

// Reads an optional sign and digits as a 64-bit signed integer. A value out
// of range does not read, so a huge length can never wrap into a small one.
std::optional<std::int64_t> readInteger(std::string_view text, unsigned base) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (char c : text) {
        std::optional<unsigned> digit = digitValue(c, base);
        if (!digit || magnitude > (limit - *digit) / base) return std::nullopt;
        magnitude = magnitude * base + *digit;
    }
    if (!negative) return static_cast<std::int64_t>(magnitude);
    if (magnitude == 0) return 0;
    return -static_cast<std::int64_t>(magnitude - 1) - 1;
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator, bool dropEmpty) {
    std::vector<std::string_view> pieces;
    while (true) {
        std::size_t end = text.find(separator);
        std::string_view piece = text.substr(0, end);
        if (!piece.empty() || !dropEmpty) pieces.push_back(piece);
        if (end == std::string_view::npos) return pieces;
        text.remove_prefix(end + separator.size());
    }
}

// The chunk size of a size line: its first non-empty piece before any ";",
// trimmed, in hexadecimal; nothing when it does not read or is negative.
std::optional<std::uint64_t> readChunkSize(std::string_view line) {
    std::vector<std::string_view> pieces = split(line, ";", true);
    std::string_view first = pieces.empty() ? std::string_view() : HTTPText::trimmingWhitespace(pieces.front());
    std::optional<std::int64_t> size = readInteger(first, 16);
    if (!size || *size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(*size);
}

// Where a search for a terminator of this length resumes once it failed:
// far enough back that a terminator split across two arrivals is still found.
std::size_t resumePoint(std::size_t from, std::size_t bufferSize, std::size_t terminatorLength) {
    std::size_t back = bufferSize >= terminatorLength - 1 ? bufferSize - (terminatorLength - 1) : 0;
    return back > from ? back : from;
}

}  // namespace

HTTPRequestParser::HTTPRequestParser(std::size_t maxHeaderBytes, std::size_t maxBodyBytes)
    : maxHeaderBytes_(maxHeaderBytes), maxBodyBytes_(maxBodyBytes) {}

const HTTPRequest::Parse& HTTPRequestParser::append(std::string_view bytes) {
    if (stage_ == Stage::finished) return outcome_;
    if (stage_ == Stage::lengthBody) {
        request_.body.append(bytes.substr(0, bodyLength_ - request_.body.size()));
    } else {
        dropRead();
        buffer_.append(bytes);
    }
    outcome_ = readOn();
    return outcome_;
}

std::size_t HTTPRequestParser::expectedBytes() const {
    return stage_ == Stage::lengthBody ? bodyLength_ : heldBytes();
}

std::size_t HTTPRequestParser::heldBytes() const {
    return buffer_.size() + (stage_ == Stage::finished ? outcome_.request.body.size() : request_.body.size());
}

// Chunk framing already read leaves the buffer before more arrives, so it
// holds the unread tail only.
void HTTPRequestParser::dropRead() {
    if (read_ == 0) return;
    buffer_.erase(0, read_);
    dropped_ += read_;
    scanFrom_ -= read_;
    read_ = 0;
}

HTTPRequest::Parse HTTPRequestParser::readOn() {
    switch (stage_) {
        case Stage::head: return readHead();
        case Stage::lengthBody: return readLengthBody();
        case Stage::chunkSizeLine:
        case Stage::chunkData:
        case Stage::lastChunk: return readChunkedBody();
        case Stage::finished: break;
    }
    return std::move(outcome_);
}

HTTPRequest::Parse HTTPRequestParser::finish(HTTPRequest::Parse outcome) {
    stage_ = Stage::finished;
    std::string().swap(buffer_);
    return outcome;
}

HTTPRequest::Parse HTTPRequestParser::readHead() {
    std::size_t end = buffer_.find(kHeadEnd, scanFrom_);
    if (end == std::string::npos) {
        if (buffer_.size() > maxHeaderBytes_) return finish(HTTPRequest::Parse::invalid(431));
        scanFrom_ = resumePoint(0, buffer_.size(), kHeadEnd.size());
        return HTTPRequest::Parse::incomplete(false);
    }
    if (end > maxHeaderBytes_) return finish(HTTPRequest::Parse::invalid(431));
    return readHeadBlock(end);
}

HTTPRequest::Parse HTTPRequestParser::readHeadBlock(std::size_t blockLength) {
    std::string_view block(buffer_.data(), blockLength);
    if (!isValidUTF8(block)) return finish(HTTPRequest::Parse::invalid(431));
    std::vector<std::string_view> lines = split(block, kLineEnd, false);
    std::vector<std::string_view> requestLine = split(lines.front(), " ", true);
    if (requestLine.size() != 3 || !requestLine[2].starts_with("HTTP/1.")) {
        return finish(HTTPRequest::Parse::invalid(400));
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::size_t colon = lines[i].find(':');
        if (colon == std::string_view::npos) return finish(HTTPRequest::Parse::invalid(400));
        std::string name = lowercased(HTTPText::trimmingWhitespace(lines[i].substr(0, colon)));
        if (name.empty()) return finish(HTTPRequest::Parse::invalid(400));
        std::string_view value = HTTPText::trimmingWhitespace(lines[i].substr(colon + 1));
        auto [entry, inserted] = request_.headers.try_emplace(std::move(name), value);
        if (!inserted) entry->second.append(", ").append(value);
    }
    request_.method = std::string(requestLine[0]);
    request_.path = std::string(requestLine[1].substr(0, requestLine[1].find('?')));
    bodyStart_ = blockLength + kHeadEnd.size();
    const std::string* expect = request_.header("expect");
    expectsContinue_ = expect && lowercased(*expect) == "100-continue";
    // The head is read: only what follows it stays.
    read_ = scanFrom_ = bodyStart_;
    dropRead();

    const std::string* coding = request_.header("transfer-encoding");
    if (coding && lowercased(*coding).find("chunked") != std::string::npos) {
        stage_ = Stage::chunkSizeLine;
        return readChunkedBody();
    }
    if (const std::string* length = request_.header("content-length")) {
        std::optional<std::int64_t> value = readInteger(*length, 10);
        if (!value || *value < 0) return finish(HTTPRequest::Parse::invalid(400));
        if (static_cast<std::uint64_t>(*value) > maxBodyBytes_) return finish(HTTPRequest::Parse::invalid(413));
        bodyLength_ = static_cast<std::size_t>(*value);
    }
    // From here on arriving bytes go straight into the body, which takes its
    // whole declared size at once instead of growing by copies.
    request_.body.reserve(bodyLength_);
    request_.body.append(buffer_, 0, bodyLength_);
    std::string().swap(buffer_);
    stage_ = Stage::lengthBody;
    return readLengthBody();
}

HTTPRequest::Parse HTTPRequestParser::readLengthBody() {
    if (request_.body.size() < bodyLength_) return HTTPRequest::Parse::incomplete(expectsContinue_);
    return finish(HTTPRequest::Parse::complete(std::move(request_), bodyStart_ + bodyLength_));
}

HTTPRequest::Parse HTTPRequestParser::readChunkedBody() {
    while (true) {
        Step step = Step::needMore;
        switch (stage_) {
            case Stage::chunkSizeLine: step = readChunkSizeLine(); break;
            case Stage::chunkData: step = readChunkData(); break;
            case Stage::lastChunk: step = readLastChunk(); break;
            default: break;
        }
        if (step == Step::needMore) return HTTPRequest::Parse::incomplete(expectsContinue_);
        if (step == Step::finished) {
            if (chunkStatus_ != 0) return finish(HTTPRequest::Parse::invalid(chunkStatus_));
            return finish(HTTPRequest::Parse::complete(std::move(request_), bodyEnd_));
        }
    }
}

HTTPRequestParser::Step HTTPRequestParser::readChunkSizeLine() {
    std::size_t end = buffer_.find(kLineEnd, scanFrom_);
    // A size line (extensions included) is bounded like the head, so one
    // endless line cannot grow the buffer; the end of the buffer may hold
    // all but the last byte of the line's terminator.
    std::size_t lineLength = end == std::string::npos ? buffer_.size() - read_ : end - read_;
    if (lineLength > maxHeaderBytes_ + (end == std::string::npos ? kLineEnd.size() - 1 : 0)) {
        chunkStatus_ = 400;
        return Step::finished;
    }
    if (end == std::string::npos) {
        scanFrom_ = resumePoint(read_, buffer_.size(), kLineEnd.size());
        return Step::needMore;
    }
    std::optional<std::uint64_t> size = readChunkSize(std::string_view(buffer_).substr(read_, end - read_));
    if (!size) {
        chunkStatus_ = 400;
        return Step::finished;
    }
    read_ = scanFrom_ = end + kLineEnd.size();
    if (*size == 0) {
        stage_ = Stage::lastChunk;
        return Step::advanced;
    }
    // Decided before the data arrives; written so that the sum cannot wrap.
    if (*size > maxBodyBytes_ - request_.body.size()) {
        chunkStatus_ = 413;
        return Step::finished;
    }
    chunkLeft_ = static_cast<std::size_t>(*size);
    stage_ = Stage::chunkData;
    return Step::advanced;
}

// A chunk's data moves to the body as it arrives; its line end follows.
HTTPRequestParser::Step HTTPRequestParser::readChunkData() {
    std::size_t taken = std::min(chunkLeft_, buffer_.size() - read_);
    request_.body.append(buffer_, read_, taken);
    read_ += taken;
    chunkLeft_ -= taken;
    if (chunkLeft_ > 0 || buffer_.size() - read_ < kLineEnd.size()) {
        scanFrom_ = read_;
        return Step::needMore;
    }
    if (buffer_.compare(read_, kLineEnd.size(), kLineEnd) != 0) {
        chunkStatus_ = 400;
        return Step::finished;
    }
    read_ = scanFrom_ = read_ + kLineEnd.size();
    stage_ = Stage::chunkSizeLine;
    return Step::advanced;
}

// After the last chunk: an empty line, or trailer lines up to a blank line,
// which are skipped unread.
HTTPRequestParser::Step HTTPRequestParser::readLastChunk() {
    if (buffer_.size() - read_ >= kLineEnd.size() && buffer_.compare(read_, kLineEnd.size(), kLineEnd) == 0) {
        bodyEnd_ = dropped_ + read_ + kLineEnd.size();
        return Step::finished;
    }
    std::size_t end = buffer_.find(kHeadEnd, scanFrom_);
    // Trailers are bounded like the head.
    std::size_t trailerLength = end == std::string::npos ? buffer_.size() - read_ : end - read_;
    if (trailerLength > maxHeaderBytes_ + (end == std::string::npos ? kHeadEnd.size() - 1 : 0)) {
        chunkStatus_ = 400;
        return Step::finished;
    }
    if (end == std::string::npos) {
        scanFrom_ = resumePoint(read_, buffer_.size(), kHeadEnd.size());
        return Step::needMore;
    }
    bodyEnd_ = dropped_ + end + kHeadEnd.size();
    return Step::finished;
}

}  // namespace tesselwick
