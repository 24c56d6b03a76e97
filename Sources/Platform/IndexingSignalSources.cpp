#include "Platform/IndexingSignalSources.h"

#include "Platform/ContentText.h"

namespace tesselwick {

namespace {

constexpr std::size_t kExcerptPages = 2;

std::string joinedPages(const SignalSources::PDFText& text) {
    std::string joined;
    for (const std::string& page : text.pages) joined.append(page).append("\n");
    return joined;
}

}  // namespace

IndexingSignalSources::IndexingSignalSources(std::shared_ptr<SignalSources> documents,
                                             std::shared_ptr<ContentIndex> index)
    : documents_(std::move(documents)), index_(std::move(index)) {}

IndexingSignalSources::Need IndexingSignalSources::need(const std::string& path, bool indexable,
                                                        std::optional<ContentIndex::Stamp>& stamp) {
    if (!indexable) return Need::excerpt;
    // Taken before the file is read: a change while it is read shows as a new stamp later.
    stamp = ContentIndex::Stamp::of(path);
    if (!stamp) return Need::excerpt;
    const std::optional<ContentIndex::Entry> entry = index_->entry(path);
    if (!entry) return index_->isWorking() ? Need::whole : Need::excerpt;
    if (!(entry->stamp == *stamp)) return Need::whole;
    return entry->hasText ? Need::excerpt : Need::nothing;
}

std::optional<SignalSources::PDFText> IndexingSignalSources::pdfText(const std::string& path) {
    std::optional<ContentIndex::Stamp> stamp;
    switch (need(path, ContentText::kindOf(path) == ContentText::Kind::pdf, stamp)) {
    case Need::excerpt:
        return documents_->pdfText(path);
    case Need::nothing:
        return std::nullopt;
    case Need::whole:
        break;
    }
    std::optional<PDFText> whole = documents_->wholePDFText(path);
    index_->store(path, *stamp, whole ? std::optional(joinedPages(*whole)) : std::nullopt);
    if (whole && whole->pages.size() > kExcerptPages) whole->pages.resize(kExcerptPages);
    return whole;
}

std::optional<std::string> IndexingSignalSources::documentText(const std::string& path) {
    std::optional<ContentIndex::Stamp> stamp;
    switch (need(path, ContentText::kindOf(path) == ContentText::Kind::wordProcessing, stamp)) {
    case Need::excerpt:
        return documents_->documentText(path);
    case Need::nothing:
        return std::nullopt;
    case Need::whole:
        break;
    }
    std::optional<std::string> whole = documents_->wholeDocumentText(path);
    index_->store(path, *stamp, whole);
    return whole;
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
