/*
 * Turns one PDF or text document into the requested output inside the job's work folder. A PDF
 * goes straight to a branch chosen by tool and format. Other input is read as text and either
 * becomes a Word file or is laid out as a PDF, which is then the result or the input of those same
 * branches. The page selection is resolved once and passed on as zero-based indexes. Text
 * extraction and QR reading throw when they find nothing.
 */
#include <string_view>

#include "VarnelCore/AtomicFile.h"
#include "VarnelCore/DocumentEngine.h"
#include "VarnelCore/Model/FilePaths.h"
#include "VarnelCore/FileRules.h"
#include "VarnelCore/ImageEngine.h"
#include "VarnelCore/Model/VarnelError.h"
#include "VarnelCore/Model/VarnelText.h"

namespace varnel::DocumentEngine {
namespace {

// Shared by QR reading and page images: a page of 612 by 792 points becomes 1,275 by 1,650 pixels.
constexpr double kRenderDPI = 150;

// Holds references to the options and the control, so a Job must not outlive the convert call that
// builds it.
struct Job {
    std::string stem;
    const ConversionOptions& options;
    std::filesystem::path work;
    JobControl& control;
};

std::filesystem::path extractText(const PDFDocument& document, const std::vector<std::int64_t>& pages,
                                  const Job& job) {
    std::string joined;
    // A flag rather than a test of joined, because a page may yield an empty string and still
    // count as the first.
    bool first = true;
    for (std::int64_t index : pages) {
        std::optional<PDFPage> page = document.page(index);
        std::optional<std::string> text = page ? page->text() : std::nullopt;
        if (!text) continue;
        if (!first) joined += "\n\n";
        joined += *text;
        first = false;
    }
    // Tested on trimmed text, since blank pages can leave nothing but separators; the output keeps
    // the text untrimmed.
    if (strings::trimmedWhitespace(joined).empty()) throw VarnelError(texts::kNoSelectableText);
    if (job.options.format == "docx") {
        std::filesystem::path output = job.work / (job.stem + ".docx");
        word(joined, output, job.control);
        return output;
    }
    std::filesystem::path output = job.work / (job.stem + ".txt");
    writeAtomically(output, joined);
    return output;
}

// The selected pages in a new document without the source's document
// information (title, author, dates…).
std::filesystem::path rewrite(const PDFDocument& document, const std::vector<std::int64_t>& pages, const Job& job) {
    PDFDocument copy;
    for (std::int64_t index : pages) {
        // The file is written only after the loop, so cancelling here leaves nothing at the output
        // path.
        job.control.check();
        copy.append(document, index);
    }
    std::filesystem::path output = job.work / (job.stem + "-" + std::string(varnel::text(job.options.tool)) + ".pdf");
    copy.write(output);
    return output;
}

// Split, QR codes or page images, one selected page at a time.
std::vector<std::filesystem::path> pageByPage(const PDFDocument& document, const std::vector<std::int64_t>& pages,
                                              const Job& job) {
    std::filesystem::path folder = job.work / (job.stem + "-pages");
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> written;
    std::vector<std::string> lines;
    for (std::int64_t index : pages) {
        job.control.check();
        std::optional<PDFPage> page = document.page(index);
        if (!page) continue;
        // Names carry the page's number in the source, not its place in the selection: pages 3 and
        // 5 become page-3 and page-5.
        std::string number = std::to_string(index + 1);
        if (job.options.tool == FileTool::splitPDF) {
            PDFDocument single;
            single.append(document, index);
            written.push_back(folder / ("page-" + number + ".pdf"));
            single.write(written.back());
        } else if (job.options.tool == FileTool::readQR) {
            for (const std::string& payload : ImageEngine::readQR(render(*page, kRenderDPI))) {
                lines.push_back("Page " + number + ": " + payload);
            }
        } else {
            written.push_back(folder / (job.stem + "-page-" + number + "." + job.options.format));
            ImageEngine::encode(render(*page, kRenderDPI), written.back(), job.options.quality, job.control);
        }
    }
    if (job.options.tool == FileTool::readQR) {
        if (lines.empty()) throw VarnelError(texts::kNoQRCodes);
        std::string joined;
        // Every line starts with "Page ", so joined is empty only before the first one and no
        // blank line leads the file.
        for (const std::string& line : lines) joined += (joined.empty() ? "" : "\n") + line;
        std::filesystem::path output = job.work / (job.stem + "-qr.txt");
        writeAtomically(output, joined);
        return {output};
    }
    // A single page is returned as the file itself, otherwise the folder stands for all of them.
    if (written.size() == 1) return written;
    return {folder};
}

// The txt and docx formats lead to text extraction only for the convert tool, while extractText
// gets there with whatever format is set. What the two tests let through goes to pageByPage, where
// a tool other than split or QR makes images in the requested format.
std::vector<std::filesystem::path> convertPDF(const std::filesystem::path& input, const Job& job) {
    PDFDocument document = pdf(input);
    std::vector<std::int64_t> pages = FileRules::pages(job.options.pages, document.pageCount());
    FileTool tool = job.options.tool;
    std::string_view format = job.options.format;
    if ((tool == FileTool::convert && (format == "txt" || format == "docx")) || tool == FileTool::extractText) {
        return {extractText(document, pages, job)};
    }
    if (tool == FileTool::metadata || tool == FileTool::compress) return {rewrite(document, pages, job)};
    return pageByPage(document, pages, job);
}

}  // namespace

std::vector<std::filesystem::path> convert(const std::filesystem::path& input, const ConversionOptions& options,
                                           const std::filesystem::path& work, JobControl& control) {
    Job job{input.stem().string(), options, work, control};
    if (paths::lowercasedExtension(input) == "pdf") return convertPDF(input, job);
    std::string contents = text(input);
    // Word output takes the text directly, so the page selection plays no part in it.
    if (options.format == "docx") {
        std::filesystem::path output = work / (job.stem + ".docx");
        word(contents, output, control);
        return {output};
    }
    std::filesystem::path laidOut = work / (job.stem + ".pdf");
    textPDF(contents, laidOut, control);
    if (options.format == "pdf") return {laidOut};
    // The selection now counts laid-out pages, and the intermediate PDF stays in the work folder
    // without being returned.
    return convertPDF(laidOut, job);
}

}  // namespace varnel::DocumentEngine
