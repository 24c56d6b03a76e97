/*
 * Pulls plain text out of office archives and PDFs through an already open descriptor. For office
 * files, bodyText inflates the body entry with libarchive chunk by chunk and passes each chunk to
 * appendTextOfXML, which drops tags, decodes entities and counts characters so that reading can
 * end early. For PDFs, pages asks poppler for one page after another. The short and whole variants
 * share these two paths and differ in their limits. Both paths rewind first, so the caller's file
 * offset moves.
 */
#include "Platform/DocumentText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <archive.h>
#include <archive_entry.h>
#include <poppler.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

#include "Foundation/UTF8.h"

namespace tesselwick::DocumentText {

namespace {

constexpr std::array<std::string_view, 2> kBodyEntries{"word/document.xml", "content.xml"};

// Elements that stand for white space between words.
bool isSpacingElement(std::string_view name) {
    static constexpr std::array<std::string_view, 8> spacing{"w:p", "w:br", "w:tab", "w:cr",
                                                             "text:p", "text:h", "text:line-break", "text:tab"};
    for (std::string_view element : spacing)
        if (name == element) return true;
    return name == "text:s" || name == "w:tc" || name == "table:table-cell";
}

void appendCodePoint(std::string& out, std::uint32_t c) {
    // A refused code point adds nothing, yet its entity still counts as decoded: &#0; or &#xD800;
    // vanishes from the text instead of staying as written.
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return;
    appendUTF8(out, c);
}

// Decodes one entity (the text between & and ;); false when unknown.
bool appendEntity(std::string& out, std::string_view entity) {
    if (entity == "amp") out += '&';
    else if (entity == "lt") out += '<';
    else if (entity == "gt") out += '>';
    else if (entity == "quot") out += '"';
    else if (entity == "apos") out += '\'';
    else if (entity.size() > 1 && entity[0] == '#') {
        const bool hex = entity[1] == 'x' || entity[1] == 'X';
        const std::string digits(entity.substr(hex ? 2 : 1));
        // Eight digits at most keep the value within 32 bits, so the cast below loses nothing: the
        // largest hex form is FFFFFFFF.
        if (digits.empty() || digits.size() > 8) return false;
        char* end = nullptr;
        const unsigned long value = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
        // strtoul stops at the first character that is no digit of the base, so &#12a; stops at
        // the a and is refused.
        if (*end != '\0') return false;
        appendCodePoint(out, static_cast<std::uint32_t>(value));
    } else {
        return false;
    }
    return true;
}

// Skips a leading slash and stops at a blank or slash, so "/w:p" gives "w:p" and "w:br/" gives
// "w:br". Opening and closing tags thus read alike, and <w:p>Hi</w:p> becomes "Hi" with a space on
// both sides.
std::string_view elementName(std::string_view tag) {
    std::size_t start = tag.starts_with('/') ? 1 : 0;
    std::size_t end = start;
    while (end < tag.size() && tag[end] != ' ' && tag[end] != '/' && tag[end] != '\t' && tag[end] != '\n' &&
           tag[end] != '\r')
        ++end;
    return tag.substr(start, end - start);
}

// Appends the text of xml from the index from onwards, adds its characters to counted and returns
// the index of the first byte not used up. With complete false, a tag or entity cut off at the end
// is left for the next call; with complete true, no more input follows.
std::size_t appendTextOfXML(std::string_view xml, std::size_t from, bool complete, std::string& out,
                            std::size_t& counted);

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// The text of the body entry, inflated in memory within the caps and only
// until it holds enough characters; none when the archive has no body entry.
std::optional<std::string> bodyText(int fd, std::int64_t packedSize, std::size_t maxInflated, std::size_t enough) {
    std::unique_ptr<archive, ArchiveCloser> reader(archive_read_new());
    if (!reader) return std::nullopt;
    archive_read_support_format_zip(reader.get());
    if (lseek(fd, 0, SEEK_SET) != 0 || archive_read_open_fd(reader.get(), fd, 64 * 1024) != ARCHIVE_OK)
        return std::nullopt;
    // The smaller cap wins: a 2,000-byte archive may inflate to 200,000 bytes, far below the fixed
    // bound. An empty file counts as one byte.
    const std::size_t cap = std::min<std::size_t>(
        maxInflated, static_cast<std::size_t>(std::max<std::int64_t>(packedSize, 1)) * kMaxInflationRatio);
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
        const char* name = archive_entry_pathname(entry);
        if (!name || std::find(kBodyEntries.begin(), kBodyEntries.end(), std::string_view(name)) == kBodyEntries.end())
            continue;
        std::string xml, text;
        std::size_t processed = 0, counted = 0, inflated = 0;
        char buffer[64 * 1024];
        for (;;) {
            const la_ssize_t count = archive_read_data(reader.get(), buffer, sizeof buffer);
            if (count < 0) return std::nullopt;
            if (count == 0) break;
            // The loop ends once inflated reaches cap, so this difference stays above zero and
            // can't wrap around.
            const std::size_t take = std::min(static_cast<std::size_t>(count), cap - inflated);
            inflated += take;
            xml.append(buffer, take);
            processed = appendTextOfXML(xml, processed, false, text, counted);
            xml.erase(0, processed);  // keep only an unfinished tag or entity
            processed = 0;
            // Checked after the whole chunk is converted, so the text can run past enough by up to
            // a chunk's worth.
            if (counted > enough || inflated >= cap) break;
        }
        // What is left is at most an unfinished tag, which is dropped, or an unfinished entity,
        // which is kept as literal text.
        appendTextOfXML(xml, 0, true, text, counted);
        return text;
    }
    return std::nullopt;
}

std::size_t appendTextOfXML(std::string_view xml, std::size_t from, bool complete, std::string& out,
                            std::size_t& counted) {
    std::size_t i = from;
    while (i < xml.size()) {
        const char c = xml[i];
        if (c == '<') {
            const std::size_t close = xml.find('>', i);
            if (close == std::string_view::npos) return complete ? xml.size() : i;
            if (isSpacingElement(elementName(xml.substr(i + 1, close - i - 1)))) out += ' ';
            i = close + 1;
        } else if (c == '&') {
            const std::size_t semicolon = xml.find(';', i);
            // An entity has its semicolon within 12 bytes of the ampersand. A chunk ending in
            // "&am" therefore waits for more input, while a longer run without a semicolon is a
            // plain ampersand.
            if (semicolon == std::string_view::npos && !complete && xml.size() - i <= 12) return i;
            if (semicolon != std::string_view::npos && semicolon - i <= 12 &&
                appendEntity(out, xml.substr(i + 1, semicolon - i - 1))) {
                i = semicolon + 1;
            } else {
                // Only the ampersand is used up; the bytes after it are read as ordinary text, so
                // "&foo;" comes out unchanged.
                out += '&';
                ++i;
            }
            ++counted;
        } else {
            out += c;
            const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
            // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte é
            // counts once.
            if (!space && (static_cast<unsigned char>(c) & 0xC0) != 0x80) ++counted;
            ++i;
        }
    }
    return i;
}

}  // namespace

std::string textOfXML(std::string_view xml) {
    std::string out;
    std::size_t counted = 0;
    appendTextOfXML(xml, 0, true, out, counted);
    return out;
}

namespace {
std::optional<PDFText> pages(int fd, int pageLimit, std::size_t maxBytes);
}  // namespace

std::optional<std::string> officeText(int fd) {
    struct stat status {};
    // The size limits the inflation ratio and reading starts with a seek, so pipes and devices are
    // turned away here.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return bodyText(fd, status.st_size, kMaxInflatedBytes, kEnoughCharacters);
}

std::optional<std::string> wholeOfficeText(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    // The cap applies to the inflated XML, tags included, so the text itself comes out shorter.
    // The character limit can't be reached and never ends the reading.
    return bodyText(fd, status.st_size, kMaxWholeTextBytes, std::numeric_limits<std::size_t>::max());
}

std::optional<PDFText> pdf(int fd, int pageLimit) { return pages(fd, pageLimit, std::numeric_limits<std::size_t>::max()); }

std::optional<PDFText> wholePDF(int fd) {
    return pages(fd, std::numeric_limits<int>::max(), kMaxWholeTextBytes);
}

namespace {

std::optional<PDFText> pages(int fd, int pageLimit, std::size_t maxBytes) {
    const int own = dup(fd);  // poppler closes the descriptor it is given
    if (own < 0) return std::nullopt;
    // Until poppler has been given the duplicate, closing it is up to this function.
    if (lseek(own, 0, SEEK_SET) != 0) {
        close(own);
        return std::nullopt;
    }
    GError* error = nullptr;
    // From here own belongs to poppler and must not be closed again, even when no document comes
    // back.
    PopplerDocument* document = poppler_document_new_from_fd(own, nullptr, &error);
    if (!document) {
        if (error) g_error_free(error);
        return std::nullopt;
    }
    PDFText text;
    text.pageCount = poppler_document_get_n_pages(document);
    std::size_t bytes = 0;
    for (int i = 0; i < std::min(pageLimit, text.pageCount) && bytes < maxBytes; ++i) {
        std::string pageText;
        // A page that can't be loaded or has no text is still stored as an empty string, so an
        // index in pages matches the page's index in the document.
        if (PopplerPage* page = poppler_document_get_page(document, i)) {
            if (char* raw = poppler_page_get_text(page)) {
                pageText = raw;
                g_free(raw);
            }
            g_object_unref(page);
        }
        // The loop condition keeps maxBytes above bytes, so the difference can't wrap. The last
        // page is cut to what remains, and later pages are left out, so pages can be shorter than
        // pageCount.
        if (pageText.size() > maxBytes - bytes) pageText.resize(maxBytes - bytes);
        bytes += pageText.size();
        text.pages.push_back(std::move(pageText));
    }
    g_object_unref(document);
    return text;
}

}  // namespace

}  // namespace tesselwick::DocumentText
