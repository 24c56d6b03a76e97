#define POINTERHOLDER_TRANSITION 4
#include "VarnelCore/PDFDocument.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "VarnelCore/PDFPageSource.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel {
namespace {

// qpdf reports damage it repairs as warnings; none of it may reach the
// terminal of the app.
std::shared_ptr<QPDF> quietPDF() {
    auto pdf = std::make_shared<QPDF>();
    auto logger = QPDFLogger::create();
    logger->setInfo(logger->discard());
    logger->setWarn(logger->discard());
    logger->setError(logger->discard());
    pdf->setLogger(logger);
    pdf->setSuppressWarnings(true);
    return pdf;
}

}  // namespace

PDFDocument::PDFDocument() : pdf_(quietPDF()) { pdf_->emptyPDF(); }

PDFDocument PDFDocument::open(const std::filesystem::path& url) {
    PDFDocument document;
    document.pdf_ = quietPDF();
    try {
        document.pdf_->processFile(url.c_str());
        // A page tree qpdf cannot walk makes the file unusable here.
        QPDFPageDocumentHelper(*document.pdf_).getAllPages();
    } catch (const std::exception&) {
        throw VarnelError(texts::kPDFNotOpened);
    }
    document.path_ = url;
    document.rendering_ = std::make_shared<PDFPage::Source>(url);
    return document;
}

std::int64_t PDFDocument::pageCount() const {
    return static_cast<std::int64_t>(QPDFPageDocumentHelper(*pdf_).getAllPages().size());
}

std::optional<PDFPage> PDFDocument::page(std::int64_t index) const {
    if (!rendering_ || index < 0 || index >= pageCount()) return std::nullopt;
    return PDFPage(rendering_, index);
}

void PDFDocument::append(const PDFDocument& source, std::int64_t index) {
    // A page may take its media box or resources from the page tree above it,
    // which the copy would lose.
    source.pdf_->pushInheritedAttributesToPage();
    auto pages = QPDFPageDocumentHelper(*source.pdf_).getAllPages();
    if (index < 0 || index >= static_cast<std::int64_t>(pages.size())) return;
    QPDFPageDocumentHelper(*pdf_).addPage(pages[static_cast<std::size_t>(index)], false);
    if (source.pdf_ != pdf_) sources_.push_back(source.pdf_);
    sources_.insert(sources_.end(), source.sources_.begin(), source.sources_.end());
}

void PDFDocument::write(const std::filesystem::path& url) const {
    try {
        QPDFWriter writer(*pdf_, url.c_str());
        writer.write();
    } catch (const std::exception&) {
        throw VarnelError(texts::kPDFNotSaved);
    }
}

}  // namespace varnel
