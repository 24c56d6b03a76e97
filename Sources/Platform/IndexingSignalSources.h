#pragma once

#include <memory>

#include "Map/SignalSources.h"
#include "Platform/ContentIndex.h"

namespace tesselwick {

// The board's file signals, read so that the content index fills in the same
// pass: a PDF or word-processing document the index does not hold as it is
// now is decoded once, whole; the index keeps its text and the excerpt is
// taken from it. One that gave no text at its current stamp (it failed its
// decoder) is not decoded again until it changes. Everything else goes to
// `documents` as it is.
class IndexingSignalSources final : public SignalSources {
public:
    IndexingSignalSources(std::shared_ptr<SignalSources> documents, std::shared_ptr<ContentIndex> index);

    std::optional<Bitmap> thumbnail(const std::string& path, int maxPixelSize) override;
    std::optional<PDFText> pdfText(const std::string& path) override;
    std::optional<Bitmap> pdfPage(const std::string& path, int box) override;
    std::optional<std::string> documentText(const std::string& path) override;
    std::optional<PDFText> wholePDFText(const std::string& path) override;
    std::optional<std::string> wholeDocumentText(const std::string& path) override;
    std::optional<std::vector<RecognizedLine>> recognizeLines(const Bitmap& image) override;

private:
    enum class Need { excerpt, whole, nothing };
    // What to ask `documents` for the file at `path`; the stamp to keep it under.
    Need need(const std::string& path, bool indexable, std::optional<ContentIndex::Stamp>& stamp);

    std::shared_ptr<SignalSources> documents_;
    std::shared_ptr<ContentIndex> index_;
};

}  // namespace tesselwick
