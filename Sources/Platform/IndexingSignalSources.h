#pragma once

#include <memory>

#include "Map/SignalSources.h"
#include "Platform/ContentReader.h"
#include "Platform/ContentText.h"

namespace tesselwick {

// The board's file signals, read so that the content index fills in the same
// pass: a PDF or word-processing document the index does not hold as it is
// now is brought in through the shared reader (decoded once, whole) and the
// excerpt is taken from that text. When the index held it already, or the
// whole decode gave no text, the excerpt is asked of `documents`, as is
// everything else.
class IndexingSignalSources final : public SignalSources {
public:
    IndexingSignalSources(std::shared_ptr<SignalSources> documents, std::shared_ptr<ContentReader> reader);

    std::optional<Bitmap> thumbnail(const std::string& path, int maxPixelSize) override;
    std::optional<PDFText> pdfText(const std::string& path) override;
    std::optional<Bitmap> pdfPage(const std::string& path, int box) override;
    std::optional<std::string> documentText(const std::string& path) override;
    std::optional<PDFText> wholePDFText(const std::string& path) override;
    std::optional<std::string> wholeDocumentText(const std::string& path) override;
    std::optional<std::vector<RecognizedLine>> recognizeLines(const Bitmap& image) override;

private:
    // The reader's reading of a file of that kind, or a skipped one for any other file.
    ContentReader::Reading bring(const std::string& path, ContentText::Kind kind);

    std::shared_ptr<SignalSources> documents_;
    std::shared_ptr<ContentReader> reader_;
};

}  // namespace tesselwick
