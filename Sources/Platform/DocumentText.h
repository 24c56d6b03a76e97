#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tesselwick::DocumentText {

// Caps on what one document may inflate to: a small archive can claim a huge
// entry, so entries are read in memory only up to these bounds.
inline constexpr std::size_t kMaxInflatedBytes = 32u << 20;
inline constexpr std::size_t kMaxInflationRatio = 100;
// Reading stops once the text holds this many characters of words.
inline constexpr std::size_t kEnoughCharacters = 1200;
// The most text read for a whole-text request (content search).
inline constexpr std::size_t kMaxWholeTextBytes = 8u << 20;

struct PDFText {
    int pageCount = 0;
    std::vector<std::string> pages;  // the first `pageLimit` pages' plain text
};

// The page count and the text of the first `pageLimit` pages of the PDF in the
// open regular file `fd`; none when it is no readable PDF. `fd` stays open.
std::optional<PDFText> pdf(int fd, int pageLimit);
// Every page's text, until the pages hold kMaxWholeTextBytes.
std::optional<PDFText> wholePDF(int fd);

// The text of a DOCX (word/document.xml) or ODT (content.xml) in the open
// regular file `fd`: tags removed, paragraph, line-break and tab elements read
// as white space, entities decoded. None for other files.
std::optional<std::string> officeText(int fd);
// As officeText, but the whole text, inflating at most kMaxWholeTextBytes.
std::optional<std::string> wholeOfficeText(int fd);

// The text of word-processing XML, as officeText reads it.
std::string textOfXML(std::string_view xml);

}  // namespace tesselwick::DocumentText
