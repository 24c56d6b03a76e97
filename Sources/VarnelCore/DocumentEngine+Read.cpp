/*
 * Opens PDF and text input and refuses what later steps cannot use: a PDF without pages, or text
 * that is too large or not UTF-8. RTF is recognized by its extension and goes to its own reader,
 * so the size and encoding checks here apply to the other text files.
 */
#include <sys/stat.h>

#include <cerrno>

#include "VarnelCore/DocumentEngine.h"
#include "VarnelCore/FileContents.h"
#include "VarnelCore/FileErrors.h"
#include "VarnelCore/FileRules.h"
#include "VarnelCore/Model/FilePaths.h"
#include "VarnelCore/RTFText.h"
#include "VarnelCore/Model/VarnelError.h"
#include "VarnelCore/Model/VarnelText.h"

namespace varnel::DocumentEngine {
PDFDocument pdf(const std::filesystem::path& url) {
    PDFDocument document = PDFDocument::open(url);
    if (document.pageCount() == 0) throw VarnelError(texts::kPDFNoPages);
    return document;
}

std::string text(const std::filesystem::path& url) {
    if (paths::lowercasedExtension(url) == "rtf") return RTFText::read(url);
    struct stat info {};
    if (::stat(url.c_str(), &info) != 0) throwFileError(errno, url);
    // The reported size is tested first, so an oversized file is refused without being read.
    if (static_cast<std::uint64_t>(info.st_size) > FileRules::kTextLimit) throw VarnelError(texts::kTextTooLarge);
    // Read to one byte past the limit, in case the file grew since.
    std::string contents = readFileBytes(url, FileRules::kTextLimit + 1);
    if (contents.size() > FileRules::kTextLimit) throw VarnelError(texts::kTextTooLarge);
    if (!strings::isValidUTF8(contents)) throw VarnelError(texts::kTextNotUTF8);
    return contents;
}

}  // namespace varnel::DocumentEngine
