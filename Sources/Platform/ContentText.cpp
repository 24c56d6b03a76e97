/*
 * Sorts files by extension into the kinds whose text can be searched, and fetches that text. Plain
 * files are read here through a descriptor, up to `kMaxBytes`; PDF and word-processing text is
 * asked of `documents` by full path. Callers pass the kind to `read`, which doesn't work it out
 * from the name.
 */
#include "Platform/ContentText.h"

#include <unistd.h>

#include <algorithm>

#include "Files/FileCategory.h"
#include "Files/FileInfo.h"
#include "Map/SignalSources.h"
#include "Platform/Media/RegularFile.h"
#include "Platform/TypeIdentifiers.h"

namespace tesselwick::ContentText {

namespace {

// At most `limit` bytes of a regular file, opened without blocking so a FIFO
// swapped in after the check cannot hang the reader.
std::optional<std::string> readPlainText(int folder, const std::string& name, std::size_t limit) {
    RegularFile file = RegularFile::open(folder, name);
    if (!file.isOpen()) return std::nullopt;
    std::string text;
    char buffer[64 * 1024];
    while (text.size() < limit) {
        // Asks for no more than what is left, so the text never passes `limit`: with 10 bytes
        // left, 10 are requested, not 64 KiB. A short read just leads to another round.
        const ssize_t count = ::read(file.fd(), buffer, std::min(sizeof buffer, limit - text.size()));
        // An error partway drops what was already read, so a partial text is never taken for the
        // whole file.
        if (count < 0) return std::nullopt;
        if (count == 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

}  // namespace

Kind kindOf(std::string_view name) {
    const std::string extension = pathExtension(name);
    const FileCategory category = fileCategoryOf(TypeIdentifiers::forExtension(extension), false);
    if (category == FileCategory::text || category == FileCategory::code) return Kind::plain;
    if (category == FileCategory::pdf) return Kind::pdf;
    // Reached only when the category is none of text, code or PDF, so these two extensions are
    // matched directly.
    if (extension == "docx" || extension == "odt") return Kind::wordProcessing;
    return Kind::none;
}

std::optional<std::string> read(int folder, const std::string& name, const std::string& path, Kind kind,
                                SignalSources* documents) {
    if (kind == Kind::plain) return readPlainText(folder, name, kMaxBytes);
    // Comes after the plain case, which needs no `documents` and so works when it is null.
    if (!documents) return std::nullopt;
    if (kind == Kind::pdf) {
        auto document = documents->wholePDFText(path);
        if (!document) return std::nullopt;
        // Pages apart, so no word runs from one page into the next.
        std::string text;
        for (const std::string& page : document->pages) text.append(page).append("\n");
        return text;
    }
    if (kind == Kind::wordProcessing) return documents->wholeDocumentText(path);
    return std::nullopt;
}

}  // namespace tesselwick::ContentText
