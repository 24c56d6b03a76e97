#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Media/PixelImage.h"

namespace tesselwick {

// What the app asks tesselwick-media-helper. Every request but closeVideo gets
// exactly one answer with the same id.
enum class MediaRequestKind : std::uint8_t {
    thumbnail = 1,   // path, box
    duration = 2,    // path
    frame = 3,       // path, seconds, box as the pixel bound; the video stays open
    closeVideo = 4,  // path: the helper forgets its open video; no answer
    // File signals: images flattened on white, texts as text answers.
    signalThumbnail = 5,  // path, box: shrunk, never enlarged, on white
    pdfText = 6,          // path: page count (seconds) and the first two pages' texts
    pdfPage = 7,          // path, box, seconds as the page index: that page on white, fitted into box × box
    documentText = 8,     // path: a DOCX's or ODT's text
    recognizeLines = 9,   // image, no path: text lines with their confidence
};

struct MediaRequest {
    MediaRequest() = default;
    MediaRequest(std::uint64_t id, MediaRequestKind kind, std::string path, int box = 0, double seconds = 0,
                 PixelImagePointer image = nullptr)
        : id(id), kind(kind), path(std::move(path)), box(box), seconds(seconds), image(std::move(image)) {}

    std::uint64_t id = 0;
    MediaRequestKind kind = MediaRequestKind::thumbnail;
    std::string path;  // bytes as the file system has them
    int box = 0;
    double seconds = 0;
    PixelImagePointer image;  // recognizeLines only

    friend bool operator==(const MediaRequest&, const MediaRequest&) = default;
};

enum class MediaAnswerStatus : std::uint8_t { none = 0, image = 1, duration = 2, texts = 3 };

// One text of a texts answer with its number (a line's confidence).
struct MediaText {
    std::string text;
    double score = 0;
    friend bool operator==(const MediaText&, const MediaText&) = default;
};

struct MediaAnswer {
    MediaAnswer() = default;
    MediaAnswer(std::uint64_t id, MediaAnswerStatus status, double seconds, PixelImagePointer image,
                std::vector<MediaText> texts = {})
        : id(id), status(status), seconds(seconds), image(std::move(image)), texts(std::move(texts)) {}

    std::uint64_t id = 0;
    MediaAnswerStatus status = MediaAnswerStatus::none;
    double seconds = 0;        // with duration
    PixelImagePointer image;   // with image
    std::vector<MediaText> texts;  // with texts; `seconds` may carry a count

    static MediaAnswer none(std::uint64_t id) { return {id, MediaAnswerStatus::none, 0, nullptr, {}}; }

    // A none answer's `seconds` says why there is none: 0 (as every helper
    // before this sent) when the file was read and gave nothing, this when it
    // could not be opened now (refused, missing, out of descriptors), which a
    // later request may get past.
    static constexpr double kCouldNotOpen = 1;
    static MediaAnswer couldNotOpen(std::uint64_t id) { return {id, MediaAnswerStatus::none, kCouldNotOpen, nullptr, {}}; }
    bool couldNotOpenFile() const { return status == MediaAnswerStatus::none && seconds == kCouldNotOpen; }
};

// Messages on the helper's standard input and output: a 32-bit little-endian
// body length, then the body. Numbers are little-endian; a request body is
// id u64, kind u8, box u32, seconds f64, path length u32, path bytes (then, for
// recognizeLines, width u32, height u32, bytes per row u32 and the rows); an
// answer body is id u64, status u8, seconds f64, width u32, height u32, bytes
// per row u32, then the rows; a texts answer ends with a count u32 and per
// text a score f64, a length u32 and the bytes.
namespace MediaHelperProtocol {

inline constexpr std::uint32_t kMaxAnswerBody = 33 + 4096u * (4096u * 4 + 64);
inline constexpr std::uint32_t kMaxPathRequestBody = 64 * 1024;
// A recognition request carries its image.
inline constexpr std::uint32_t kMaxRequestBody = kMaxPathRequestBody + kMaxAnswerBody;

std::string encode(const MediaRequest& request);
std::string encode(const MediaAnswer& answer);

// One body (without its length); none when it is malformed.
std::optional<MediaRequest> decodeRequest(std::string_view body);
std::optional<MediaAnswer> decodeAnswer(std::string_view body);

}  // namespace MediaHelperProtocol

// Cuts a byte stream into message bodies. A declared length above the limit
// leaves the reader failed: the stream can't be trusted any more.
class MediaMessageReader {
public:
    explicit MediaMessageReader(std::uint32_t maxBody) : maxBody_(maxBody) {}

    void append(std::string_view bytes) { buffer_.append(bytes); }
    std::optional<std::string> next();
    bool failed() const { return failed_; }

private:
    std::uint32_t maxBody_;
    std::string buffer_;
    std::size_t start_ = 0;
    bool failed_ = false;
};

}  // namespace tesselwick
