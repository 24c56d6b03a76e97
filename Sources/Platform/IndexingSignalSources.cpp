/*
 * Answers requests for a document's opening text by first bringing the file in through the shared
 * reader, and falls back on the wrapped source when no excerpt comes of it. pdfText and
 * documentText share that path through bring; thumbnails, pages, whole texts and recognition go
 * straight to the wrapped source.
 */
#include "Platform/IndexingSignalSources.h"

#include "Platform/ContentText.h"

namespace tesselwick {

IndexingSignalSources::IndexingSignalSources(std::shared_ptr<SignalSources> documents,
                                             std::shared_ptr<ContentReader> reader)
    : documents_(std::move(documents)), reader_(std::move(reader)) {}

ContentReader::Reading IndexingSignalSources::bring(const std::string& path, ContentText::Kind kind) {
    // The board's reading is not stopped half way through a file.
    static const CancelFlag never;
    // The kind is checked before the reader is asked, so a file of another kind costs no read here
    // and its caller falls through to documents_.
    if (ContentText::kindOf(path) != kind) return {};
    // A reading that did not come about becomes a blank one, so callers need to test just the
    // excerpt.
    return reader_->bring(path, never, ContentReader::Asker::board).value_or(ContentReader::Reading{});
}

std::optional<SignalSources::PDFText> IndexingSignalSources::pdfText(const std::string& path) {
    ContentReader::Reading reading = bring(path, ContentText::Kind::pdf);
    // The excerpt is a member of a local, which a plain return would copy, hence the move.
    if (reading.pdfExcerpt) return std::move(reading.pdfExcerpt);
    return documents_->pdfText(path);
}

std::optional<std::string> IndexingSignalSources::documentText(const std::string& path) {
    ContentReader::Reading reading = bring(path, ContentText::Kind::wordProcessing);
    if (reading.documentExcerpt) return std::move(reading.documentExcerpt);
    return documents_->documentText(path);
}

std::optional<Bitmap> IndexingSignalSources::thumbnail(const std::string& path, int maxPixelSize) {
    return documents_->thumbnail(path, maxPixelSize);
}

std::optional<Bitmap> IndexingSignalSources::pdfPage(const std::string& path, int box) {
    return documents_->pdfPage(path, box);
}

std::optional<SignalSources::PDFText> IndexingSignalSources::wholePDFText(const std::string& path) {
    return documents_->wholePDFText(path);
}

std::optional<std::string> IndexingSignalSources::wholeDocumentText(const std::string& path) {
    return documents_->wholeDocumentText(path);
}

std::optional<std::vector<SignalSources::RecognizedLine>> IndexingSignalSources::recognizeLines(const Bitmap& image) {
    return documents_->recognizeLines(image);
}

}  // namespace tesselwick
