/*
 * Produces a short excerpt of a file along a route chosen by its category. Text and code are read
 * and decoded here, documents and PDF text come from sources, and images go to text recognition,
 * as does the first page of a PDF without text. Decoded text passes through clean, which applies
 * the length limit, while recognised text is returned as it comes. A failed step yields none, just
 * as a file holding only white space does.
 */
#include "Map/ContentSnippet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Foundation/Characters.h"
#include "Foundation/TextOrder.h"
#include "Foundation/UTF8.h"
#include "Map/TextRecognition.h"

namespace tesselwick::ContentSnippet {

namespace {

constexpr int kRecognitionThumbnail = 1600;
constexpr int kPDFPageBox = 1400;

std::string latin1ToUTF8(std::string_view bytes) {
    std::string text;
    // Latin 1 bytes from 0x80 up take two bytes in UTF-8, so twice the input is the most that can
    // be needed.
    text.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) appendUTF8(text, c);
    return text;
}

// Bytes of a multi-byte character begun in the last three bytes but not finished.
std::size_t incompleteTail(std::string_view bytes) {
    // Three bytes are enough to look at: a UTF-8 character has at most four, and an unfinished one
    // lacks at least one.
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const unsigned char c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte: look further back
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // The tail E2 82 has its lead byte at back 2 and a length of 3, so 2 is returned; for the
        // complete E2 82 AC back is 3 and the answer is 0.
        return length > back ? back : 0;
    }
    return 0;
}

std::optional<std::string> textFile(const FileInfo& info) {
    if (info.size <= 0) return std::nullopt;
    std::optional<std::string> bytes = readPrefix(info.path, maxTextBytes);
    if (!bytes) return std::nullopt;
    // A file of exactly maxTextBytes also counts as cut, but decodeText tries the bytes as a whole
    // first, so valid text loses nothing.
    return clean(decodeText(*bytes, bytes->size() == maxTextBytes));
}

std::optional<std::string> pdf(const FileInfo& info, SignalSources& sources) {
    const std::optional<SignalSources::PDFText> document = sources.pdfText(info.path);
    if (!document) return std::nullopt;
    std::string text;
    if (!document->pages.empty()) text += document->pages[0] + "\n";
    // The second page matters only while the first hasn't passed the cut. The size of pages is
    // checked apart from pageCount, so a document with fewer page texts than pages isn't indexed
    // past its end.
    if (document->pageCount > 1 && characterCount(text) <= maxCharacters)
        text += (document->pages.size() > 1 ? document->pages[1] : std::string()) + "\n";
    // Pages holding only white space give none here and so go on to recognition.
    if (std::optional<std::string> excerpt = clean(text)) return excerpt;
    if (document->pageCount < 1) return std::nullopt;
    // A scanned document: read the text off a rendering of its first page.
    const std::optional<Bitmap> page = sources.pdfPage(info.path, kPDFPageBox);
    if (!page) return std::nullopt;
    return TextRecognition::recognize(*page, sources);
}

}  // namespace

std::optional<std::string> clean(std::string_view text) {
    std::string joined;
    for (const std::string& piece : splitAtWhiteSpace(text)) {
        if (!joined.empty()) joined += ' ';
        joined += piece;
        // This bound is in bytes, 1200 × 64 = 76800, and merely limits the work on long text; the
        // exact cut follows below.
        if (joined.size() > maxCharacters * 64) break;  // already far past the cut
    }
    if (joined.empty()) return std::nullopt;
    // In ASCII a byte is a character, so the text can be cut by size without finding character
    // boundaries.
    if (isASCII(joined)) {
        if (joined.size() > maxCharacters) joined.resize(maxCharacters);
        return joined;
    }
    return std::string(Characters(joined).prefix(maxCharacters));
}

std::string decodeText(std::string_view bytes, bool wasCut) {
    if (isValidUTF8(bytes)) return std::string(bytes);
    if (wasCut) {
        const std::string_view whole = bytes.substr(0, bytes.size() - incompleteTail(bytes));
        // Only a missing end is forgiven. If the rest is still invalid, all the bytes, tail
        // included, are read as Latin 1.
        if (whole.size() < bytes.size() && isValidUTF8(whole)) return std::string(whole);
    }
    return latin1ToUTF8(bytes);
}

std::optional<std::string> readPrefix(const std::string& path, std::size_t limit) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer. The type is then
    // checked on the descriptor rather than the path, so the check and the reads concern the same
    // file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> result;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        std::string bytes(limit, '\0');
        std::size_t filled = 0;
        bool failed = false;
        while (filled < limit) {
            const ssize_t count = ::read(fd, bytes.data() + filled, limit - filled);
            // An interrupted read is repeated, and a short one simply continues the loop, which
            // ends at the limit, at end of file or on an error.
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) failed = true;
            if (count <= 0) break;
            filled += static_cast<std::size_t>(count);
        }
        if (!failed) {
            // An empty regular file gives an empty string, which differs from the none of a
            // failure.
            bytes.resize(filled);
            result = std::move(bytes);
        }
    }
    ::close(fd);
    return result;
}

std::optional<std::string> extract(const FileInfo& info, SignalSources& sources) {
    switch (info.category) {
    case FileCategory::image: {
        const std::optional<Bitmap> thumbnail = sources.thumbnail(info.path, kRecognitionThumbnail);
        return thumbnail ? TextRecognition::recognize(*thumbnail, sources) : std::nullopt;
    }
    case FileCategory::pdf:
        return pdf(info, sources);
    case FileCategory::document: {
        if (info.size > maxDocumentBytes) return std::nullopt;
        const std::optional<std::string> text = sources.documentText(info.path);
        return text ? clean(*text) : std::nullopt;
    }
    case FileCategory::code:
    case FileCategory::text:
        return textFile(info);
    default:
        return std::nullopt;
    }
}

}  // namespace tesselwick::ContentSnippet
