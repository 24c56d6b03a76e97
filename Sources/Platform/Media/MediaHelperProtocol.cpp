/*
 * Turns media requests and answers into length-prefixed byte messages and back. A Writer gathers
 * the body first so that its length can go in front; a Reader decodes one body without that
 * length. MediaMessageReader cuts the incoming stream into such bodies. The encode and decode
 * functions must agree on field order and on when an image or texts follow, so a layout change
 * touches both sides. Malformed bodies give nullopt, and decoded values own copies of their data.
 */
#include "Platform/Media/MediaHelperProtocol.h"

#include <bit>
#include <cstring>

#include "Platform/Media/MediaLimits.h"

namespace tesselwick {

namespace {

class Writer {
public:
    void u8(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    void u32(std::uint32_t value) { little(value, 4); }
    void u64(std::uint64_t value) { little(value, 8); }
    void f64(double value) { u64(std::bit_cast<std::uint64_t>(value)); }
    void raw(const void* data, std::size_t length) { bytes_.append(static_cast<const char*>(data), length); }

    // The body with its length in front.
    std::string framed() const {
        // The prefix counts the body only, not its own four bytes: a body of 300 bytes is preceded
        // by 2c 01 00 00.
        Writer frame;
        frame.u32(static_cast<std::uint32_t>(bytes_.size()));
        return frame.bytes_ + bytes_;
    }

private:
    void little(std::uint64_t value, int count) {
        // Shifting puts the lowest byte first whatever the host's order: 0x1234 written as four
        // bytes becomes 34 12 00 00.
        for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<char>(value >> (8 * i) & 0xff));
    }
    std::string bytes_;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    std::optional<std::uint8_t> u8() { return little<std::uint8_t>(1); }
    std::optional<std::uint32_t> u32() { return little<std::uint32_t>(4); }
    std::optional<std::uint64_t> u64() { return little<std::uint64_t>(8); }
    std::optional<double> f64() {
        auto bits = u64();
        if (!bits) return std::nullopt;
        return std::bit_cast<double>(*bits);
    }
    std::optional<std::string_view> raw(std::size_t length) {
        // offset_ never passes the end, so this subtraction can't wrap. A failed read leaves
        // offset_ where it was. The returned view points into the caller's body and lives no
        // longer than it.
        if (bytes_.size() - offset_ < length) return std::nullopt;
        auto part = bytes_.substr(offset_, length);
        offset_ += length;
        return part;
    }
    bool atEnd() const { return offset_ == bytes_.size(); }

private:
    template <typename T>
    std::optional<T> little(int count) {
        if (bytes_.size() - offset_ < static_cast<std::size_t>(count)) return std::nullopt;
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and
            // set the higher bits too.
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[offset_ + i])) << (8 * i);
        }
        offset_ += count;
        return static_cast<T>(value);
    }
    std::string_view bytes_;
    std::size_t offset_ = 0;
};

bool knownKind(std::uint8_t kind) { return kind >= 1 && kind <= 9; }

// A missing image becomes three zeros and no rows, which is what decodeAnswer expects of an answer
// without one. Padding at the row ends is sent too, since cost() counts whole rows.
void writeImage(Writer& writer, const PixelImagePointer& image) {
    writer.u32(image ? image->width() : 0);
    writer.u32(image ? image->height() : 0);
    writer.u32(image ? image->bytesPerRow() : 0);
    if (image) writer.raw(image->bytes(), static_cast<std::size_t>(image->cost()));
}

std::optional<std::vector<MediaText>> readTexts(Reader& reader) {
    auto count = reader.u32();
    if (!count) return std::nullopt;
    std::vector<MediaText> texts;
    // The count is not used to reserve memory: a false one ends the loop at the first entry the
    // body can't supply.
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto score = reader.f64();
        auto length = reader.u32();
        if (!score || !length) return std::nullopt;
        auto text = reader.raw(*length);
        if (!text) return std::nullopt;
        texts.push_back({std::string(*text), *score});
    }
    return texts;
}

std::optional<PixelImagePointer> readImage(Reader& reader) {
    auto width = reader.u32(), height = reader.u32(), bytesPerRow = reader.u32();
    if (!width || !height || !bytesPerRow) return std::nullopt;
    const std::uint32_t maxRow = MediaLimits::kMaxBox * 4u + 64;
    // These bounds keep make() from throwing. A row is at most 4096 × 4 + 64 = 16448 bytes; a
    // width of 10 needs at least 40, so 36 and 42 fail and 44 passes.
    if (*width < 1 || *height < 1 || *width > static_cast<std::uint32_t>(MediaLimits::kMaxBox) ||
        *height > static_cast<std::uint32_t>(MediaLimits::kMaxBox) || *bytesPerRow > maxRow ||
        *bytesPerRow < *width * 4 || *bytesPerRow % 4 != 0) {
        return std::nullopt;
    }
    auto rows = reader.raw(static_cast<std::size_t>(*bytesPerRow) * *height);
    if (!rows) return std::nullopt;
    std::vector<std::uint8_t> bytes(rows->begin(), rows->end());
    return PixelImage::make(static_cast<int>(*width), static_cast<int>(*height), static_cast<int>(*bytesPerRow),
                            std::move(bytes));
}

}  // namespace

namespace MediaHelperProtocol {

std::string encode(const MediaRequest& request) {
    Writer writer;
    writer.u64(request.id);
    writer.u8(static_cast<std::uint8_t>(request.kind));
    writer.u32(static_cast<std::uint32_t>(request.box < 0 ? 0 : request.box));
    writer.f64(request.seconds);
    writer.u32(static_cast<std::uint32_t>(request.path.size()));
    writer.raw(request.path.data(), request.path.size());
    if (request.kind == MediaRequestKind::recognizeLines) writeImage(writer, request.image);
    return writer.framed();
}

std::string encode(const MediaAnswer& answer) {
    Writer writer;
    writer.u64(answer.id);
    const bool hasImage = answer.status == MediaAnswerStatus::image && answer.image;
    // decodeAnswer refuses an image status without pixels, so such an answer goes out as none. An
    // image attached to another status is dropped, because there the three dimensions must be
    // zero.
    const auto status = answer.status == MediaAnswerStatus::image && !hasImage ? MediaAnswerStatus::none : answer.status;
    writer.u8(static_cast<std::uint8_t>(status));
    writer.f64(answer.seconds);
    writeImage(writer, hasImage ? answer.image : nullptr);
    if (status == MediaAnswerStatus::texts) {
        writer.u32(static_cast<std::uint32_t>(answer.texts.size()));
        for (const MediaText& text : answer.texts) {
            writer.f64(text.score);
            writer.u32(static_cast<std::uint32_t>(text.text.size()));
            writer.raw(text.text.data(), text.text.size());
        }
    }
    return writer.framed();
}

std::optional<MediaRequest> decodeRequest(std::string_view body) {
    Reader reader(body);
    auto id = reader.u64();
    auto kind = reader.u8();
    auto box = reader.u32();
    auto seconds = reader.f64();
    auto pathLength = reader.u32();
    // Every value is tested because a shorter read can succeed after a longer one failed: in a
    // 17-byte body 4 bytes remain after box, too few for seconds but enough for pathLength.
    if (!id || !kind || !box || !seconds || !pathLength || !knownKind(*kind)) return std::nullopt;
    if (*box > static_cast<std::uint32_t>(MediaLimits::kMaxBox)) return std::nullopt;
    auto path = reader.raw(*pathLength);
    // A NUL inside the path would cut it short in calls that take a C string, and so name another
    // file.
    if (!path || path->find('\0') != std::string_view::npos) return std::nullopt;
    MediaRequest request{*id, static_cast<MediaRequestKind>(*kind), std::string(*path), static_cast<int>(*box),
                         *seconds, nullptr};
    // Image and path exclude each other: recognizeLines needs pixels and an empty path, the other
    // kinds a path of 1 to 65536 bytes.
    if (request.kind == MediaRequestKind::recognizeLines) {
        auto image = readImage(reader);
        if (!image || !path->empty()) return std::nullopt;
        request.image = *image;
    } else if (path->empty() || *pathLength > MediaHelperProtocol::kMaxPathRequestBody) {
        return std::nullopt;
    }
    if (!reader.atEnd()) return std::nullopt;
    return request;
}

std::optional<MediaAnswer> decodeAnswer(std::string_view body) {
    Reader reader(body);
    auto id = reader.u64();
    auto status = reader.u8();
    auto seconds = reader.f64();
    if (!id || !status || !seconds || *status > 3) return std::nullopt;
    MediaAnswer answer{*id, static_cast<MediaAnswerStatus>(*status), *seconds, nullptr, {}};
    if (answer.status == MediaAnswerStatus::image) {
        auto image = readImage(reader);
        if (!image) return std::nullopt;
        answer.image = *image;
    } else {
        auto width = reader.u32(), height = reader.u32(), bytesPerRow = reader.u32();
        if (!width || !height || !bytesPerRow || *width || *height || *bytesPerRow) return std::nullopt;
    }
    if (answer.status == MediaAnswerStatus::texts) {
        auto texts = readTexts(reader);
        if (!texts) return std::nullopt;
        answer.texts = std::move(*texts);
    }
    if (!reader.atEnd()) return std::nullopt;
    return answer;
}

}  // namespace MediaHelperProtocol

// Call it after append() until it gives none, as one chunk may complete several messages. None
// means that more bytes are needed or that the reader has failed; failed() tells which.
std::optional<std::string> MediaMessageReader::next() {
    if (failed_) return std::nullopt;
    const std::size_t available = buffer_.size() - start_;
    if (available < 4) return std::nullopt;
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<std::uint32_t>(static_cast<unsigned char>(buffer_[start_ + i])) << (8 * i);
    // Checked before waiting for the body, so that an oversized message is not gathered in memory
    // first. failed_ is never reset.
    if (length > maxBody_) {
        failed_ = true;
        return std::nullopt;
    }
    if (available - 4 < length) return std::nullopt;
    std::string body = buffer_.substr(start_ + 4, length);
    start_ += 4 + length;
    // Drop consumed bytes once they outweigh what is left.
    if (start_ > buffer_.size() / 2) {
        // Moving the rest down costs less than what was consumed: with 100 bytes buffered and 60
        // consumed, 40 move.
        buffer_.erase(0, start_);
        start_ = 0;
    }
    return body;
}

}  // namespace tesselwick
