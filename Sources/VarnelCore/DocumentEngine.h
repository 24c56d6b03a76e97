#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "VarnelCore/Model/ConversionOptions.h"
#include "VarnelCore/Image.h"
#include "VarnelCore/Model/JobControl.h"
#include "VarnelCore/PDFDocument.h"

// The conversion library's PDF and text work. Every operation is synchronous
// and runs on the job's thread.
namespace varnel::DocumentEngine {

// One PDF page per image, each the image's pixel size in points.
void imagesPDF(const std::vector<std::filesystem::path>& images, const std::filesystem::path& output,
               JobControl& control);
// An open, unlocked PDF with at least one page.
PDFDocument pdf(const std::filesystem::path& url);
// The text of a plain, markdown or RTF file, as UTF-8.
std::string text(const std::filesystem::path& url);
// The text laid out on A4 pages with 48-point margins, 12-point type.
void textPDF(const std::string& text, const std::filesystem::path& output, JobControl& control);
// The page on white at `dpi` dots per inch.
Image render(const PDFPage& page, double dpi);
// Converts one document by tool and format; returns files or folders inside `work`.
std::vector<std::filesystem::path> convert(const std::filesystem::path& input, const ConversionOptions& options,
                                           const std::filesystem::path& work, JobControl& control);

// Writes the text as a minimal Word document, one paragraph per line, packed
// by the zip program. An existing file at `output` is never replaced.
void word(const std::string& text, const std::filesystem::path& output, JobControl& control,
          const std::filesystem::path& zipProgram = "/usr/bin/zip");

}  // namespace varnel::DocumentEngine
