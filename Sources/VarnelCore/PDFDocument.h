#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "VarnelCore/PDFPage.h"

class QPDF;

namespace varnel {

// A PDF held by qpdf for copying pages and writing; the text and pixels of an
// opened file's pages come from poppler, by page index.
class PDFDocument {
public:
    // A new document with no pages.
    PDFDocument();
    // Opens without a password and without printing anything; a locked or
    // unreadable file throws "This PDF could not be opened, or requires a password."
    static PDFDocument open(const std::filesystem::path& url);

    std::int64_t pageCount() const;
    // The page at a zero-based index, or nothing when there is none.
    std::optional<PDFPage> page(std::int64_t index) const;
    // Appends a copy of a page of another document, which is kept alive until written.
    void append(const PDFDocument& source, std::int64_t index);
    // Written with qpdf's defaults; any failure throws "The PDF could not be saved."
    void write(const std::filesystem::path& url) const;

private:
    std::shared_ptr<QPDF> pdf_;
    std::vector<std::shared_ptr<QPDF>> sources_;
    std::filesystem::path path_;  // empty for a new document
    std::shared_ptr<PDFPage::Source> rendering_;
};

}  // namespace varnel
