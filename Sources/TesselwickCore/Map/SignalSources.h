#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Map/Bitmap.h"

namespace tesselwick {

// What the file-signal readers need decoded from a file's contents. Every
// operation gives none on any failure and never throws; implementations may
// be called from many threads at once.
class SignalSources {
public:
    struct PDFText {
        int pageCount = 0;
        // Plain text of the first pages (at most two), empty for a page without text.
        std::vector<std::string> pages;
        friend bool operator==(const PDFText&, const PDFText&) = default;
    };

    struct RecognizedLine {
        std::string text;
        float confidence = 0;  // 0 … 1
        friend bool operator==(const RecognizedLine&, const RecognizedLine&) = default;
    };

    virtual ~SignalSources() = default;

    // The first image of the file shrunk (never enlarged) to fit a square of
    // `maxPixelSize`, orientation applied.
    virtual std::optional<Bitmap> thumbnail(const std::string& path, int maxPixelSize) = 0;
    // A PDF's page count and the text of its first two pages.
    virtual std::optional<PDFText> pdfText(const std::string& path) = 0;
    // A PDF's page 0 rendered on white, fitted into a square of `box` pixels.
    virtual std::optional<Bitmap> pdfPage(const std::string& path, int box) = 0;
    // The plain text of a word-processing document.
    virtual std::optional<std::string> documentText(const std::string& path) = 0;
    // For content search: every page's text and the whole document text, up
    // to the reader's cap. Sources that read excerpts only give those.
    virtual std::optional<PDFText> wholePDFText(const std::string& path) { return pdfText(path); }
    virtual std::optional<std::string> wholeDocumentText(const std::string& path) { return documentText(path); }

    // Why a whole-text read gave none: the file itself gave no text (its
    // decoder said so, or crashed or hung on it), or it could not be read
    // now (no helper could start, the read was refused, the request timed
    // out while the machine was busy) and is worth asking again later.
    enum class TextFailure { noText, unavailable };
    template <typename Text>
    struct TextRead {
        std::optional<Text> text;
        TextFailure failure = TextFailure::noText;  // when text is none
    };
    // As wholePDFText and wholeDocumentText, telling failures apart. Sources
    // that cannot tell count every failure as the file's own.
    virtual TextRead<PDFText> readWholePDFText(const std::string& path) { return {wholePDFText(path)}; }
    virtual TextRead<std::string> readWholeDocumentText(const std::string& path) { return {wholeDocumentText(path)}; }
    // Text lines recognised in the image, in reading order, one candidate each.
    virtual std::optional<std::vector<RecognizedLine>> recognizeLines(const Bitmap& image) = 0;
};

}  // namespace tesselwick
