/*
 * Keeps the lines recognised in an image with enough confidence, joins them with spaces, and
 * returns the cleaned text only when it holds enough letters.
 */
#include "Map/TextRecognition.h"

#include "Foundation/Characters.h"
#include "Map/ContentSnippet.h"

namespace tesselwick::TextRecognition {

std::optional<std::string> recognize(const Bitmap& image, SignalSources& sources) {
    if (image.width < minimumSide || image.height < minimumSide) return std::nullopt;
    const std::optional<std::vector<SignalSources::RecognizedLine>> lines = sources.recognizeLines(image);
    if (!lines) return std::nullopt;
    std::string joined;
    for (const SignalSources::RecognizedLine& line : *lines) {
        // Negating >= also drops a line whose confidence is NaN.
        if (!(line.confidence >= minimumConfidence)) continue;
        if (!joined.empty()) joined += ' ';
        joined += line.text;
    }
    std::size_t letters = 0;
    forEachCharacter(validUTF8(joined), [&](std::string_view character) {
        if (isLetter(character)) ++letters;
    });
    // Letters are counted before cleaning: 'Invoice' has 7 and gives none, 'Invoices' has 8 and
    // passes.
    if (letters <= 7) return std::nullopt;
    return ContentSnippet::clean(joined);
}

}  // namespace tesselwick::TextRecognition
