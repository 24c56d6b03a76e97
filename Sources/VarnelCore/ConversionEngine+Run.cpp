/*
 * Runs one conversion request from checks to exported results. The request is validated, a work
 * folder is made, and dispatch hands the job to the engine that fits the tool or, failing that,
 * the kind of the first input. Engines write into the work folder, and their results are copied to
 * the destination afterwards, so the work folder must live until the export is done. Control is
 * checked between the stages and progress is reported along the way.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "VarnelCore/ArchiveEngine.h"
#include "VarnelCore/AtomicFile.h"
#include "VarnelCore/ConversionEngine.h"
#include "VarnelCore/DocumentEngine.h"
#include "VarnelCore/Model/FileKind.h"
#include "VarnelCore/Model/FilePaths.h"
#include "VarnelCore/ImageEngine.h"
#include "VarnelCore/MediaEngine.h"
#include "VarnelCore/Model/VarnelError.h"
#include "VarnelCore/WorkFolder.h"

namespace varnel::ConversionEngine {
namespace {

using Paths = std::vector<std::filesystem::path>;

// Bundles what the engines need for one run. The request, control and progress are references, so
// a Job must not outlive the call to run() that made it.
struct Job {
    const ConversionRequest& request;
    FileKind kind;
    std::filesystem::path first;
    std::filesystem::path work;
    std::filesystem::path output;
    std::string extension;
    JobControl& control;
    const LocalProcess::Progress& progress;
};

// The callback may be empty, and calling an empty std::function would throw.
void report(const LocalProcess::Progress& progress, double value) {
    if (progress) progress(value);
}

// Tools listed here fix the output type, and the requested format is then ignored; the others
// return nothing and use the format from the options.
std::optional<std::string> forcedExtension(FileTool tool) {
    switch (tool) {
    case FileTool::makePDF:
    case FileTool::mergePDF: return "pdf";
    case FileTool::collage:
    case FileTool::snapshot: return "png";
    case FileTool::readQR:
    case FileTool::extractText: return "txt";
    case FileTool::audioVideo:
    case FileTool::joinVideo:
    case FileTool::splitVideo: return "mp4";
    default: return std::nullopt;
    }
}

bool needsTwoInputs(FileTool tool) {
    return tool == FileTool::mergePDF || tool == FileTool::collage || tool == FileTool::joinVideo;
}

// Letters and digits only, as the extension becomes part of a path: "tar.gz" is refused for its
// dot and "a/b" for its slash. An empty format fails as well.
bool isValidExtension(const std::string& extension) {
    auto isASCIIAlphanumeric = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    return !extension.empty() && std::all_of(extension.begin(), extension.end(), isASCIIAlphanumeric);
}

// Everything that can be refused before the work folder exists.
FileKind validate(const ConversionRequest& request) {
    // The kind comes from the first input alone, while each input must be supported by the tool.
    // Asking for the front of an empty list is undefined, hence the test before it.
    const auto& inputs = request.inputs;
    std::optional<FileKind> kind = inputs.empty() ? std::nullopt : identifyFileKind(inputs.front());
    if (!kind) throw VarnelError(texts::kChooseSupportedFile);
    const ConversionOptions& options = request.options;
    bool supported = std::all_of(inputs.begin(), inputs.end(), [&](const auto& input) { return supports(options.tool, input); });
    // Both ends count, so 0.1 and 1 pass. The range is checked for every tool, including those
    // that have no use for quality.
    bool qualityInRange = std::isfinite(options.quality) && options.quality >= 0.1 && options.quality <= 1;
    if (!supported || !qualityInRange) throw VarnelError(texts::kToolMismatch);
    if (needsTwoInputs(options.tool) && inputs.size() < 2) throw VarnelError(texts::kAtLeastTwoFiles);
    return *kind;
}

// Pages keep the order of the inputs and of each document. Control is checked per page, so a long
// document does not hold off a stop, and the file is written only after the last page.
std::filesystem::path mergePDFs(const Job& job) {
    PDFDocument merged;
    for (const auto& input : job.request.inputs) {
        PDFDocument document = DocumentEngine::pdf(input);
        for (std::int64_t page = 0; page < document.pageCount(); ++page) {
            job.control.check();
            merged.append(document, page);
        }
    }
    merged.write(job.output);
    return job.output;
}

Paths convertImage(const Job& job) {
    const auto& input = job.request.inputs.front();
    const ConversionOptions& options = job.request.options;
    if (options.tool == FileTool::readQR) {
        std::vector<std::string> codes = ImageEngine::readQR(ImageEngine::decode(input));
        if (codes.empty()) throw VarnelError(texts::kNoQRCodesInImage);
        // Line breaks go between the codes and not after the last: "a" and "b" give "a\nb".
        std::string text = codes.front();
        for (std::size_t i = 1; i < codes.size(); ++i) text += "\n" + codes[i];
        writeAtomically(job.output, text);
    } else if (job.extension == "pdf") {
        DocumentEngine::imagesPDF({input}, job.output, job.control);
    } else {
        ImageEngine::convert(input, options, job.output, job.control);
    }
    return {job.output};
}

// A folder is packed directly. An archive is unpacked into the work folder, and that folder is
// either the result itself or gets packed again in the new format.
Paths convertArchive(const Job& job) {
    const auto& input = job.first;
    bool extracting = job.request.options.tool == FileTool::extractArchive;
    if (paths::isDirectory(input)) {
        if (extracting) throw VarnelError(texts::kAlreadyAFolder);
        ArchiveEngine::write(input, job.output, job.control);
        return {job.output};
    }
    // When extracting, this name is what the user sees: "docs.zip" gives "docs-extracted", and
    // "docs.tar.gz" gives "docs.tar-extracted", since stem() drops only the last extension.
    std::filesystem::path extracted = job.work / (input.stem().string() + "-extracted");
    ArchiveEngine::extract(input, extracted, job.control);
    if (extracting) return {extracted};
    ArchiveEngine::write(extracted, job.output, job.control);
    return {job.output};
}

// Tools with an engine call of their own come first, whatever the kind; the rest are chosen by
// kind. Results need not be job.output: joining, splitting and document conversion get the work
// folder and return their own paths.
Paths dispatch(const Job& job) {
    const ConversionOptions& options = job.request.options;
    const auto& inputs = job.request.inputs;
    switch (options.tool) {
    case FileTool::mergePDF: return {mergePDFs(job)};
    case FileTool::joinVideo: return {MediaEngine::join(inputs, job.work, job.control, job.progress)};
    case FileTool::splitVideo:
        return {MediaEngine::split(inputs.front(), options, job.work, job.control, job.progress)};
    case FileTool::makePDF: DocumentEngine::imagesPDF(inputs, job.output, job.control); return {job.output};
    case FileTool::collage: ImageEngine::collage(inputs, options, job.output, job.control); return {job.output};
    default: break;
    }
    switch (job.kind) {
    case FileKind::image: return convertImage(job);
    case FileKind::video:
    case FileKind::audio:
        MediaEngine::convert(inputs.front(), options, job.output, job.control, job.progress);
        return {job.output};
    case FileKind::document: {
        // The engine reads the format from the options, so the copy carries the settled extension:
        // extractText asks for "txt" even if the request named another format.
        ConversionOptions resolved = options;
        resolved.format = job.extension;
        return DocumentEngine::convert(inputs.front(), resolved, job.work, job.control);
    }
    case FileKind::archive: return convertArchive(job);
    }
    return {};
}

// A regular file the engine left empty, or never wrote, is not a result.
void checkNotEmpty(const std::filesystem::path& result) {
    struct stat info {};
    if (::stat(result.c_str(), &info) != 0) {
        // Only a missing file counts as empty. Other stat failures pass here and are left to the
        // export that follows.
        if (errno == ENOENT) throw VarnelError(texts::kEmptyResult);
        return;
    }
    // Folders are not looked into, so an empty one is still a result.
    if (S_ISREG(info.st_mode) && info.st_size == 0) throw VarnelError(texts::kEmptyResult);
}

// All results or none: if the third export fails, the two copies already made are deleted before
// the exception goes on.
Paths exportAll(const Paths& results, const std::filesystem::path& destination, JobControl& control,
                const CopyContents& copy) {
    Paths copies;
    try {
        for (const auto& result : results) {
            control.check();
            checkNotEmpty(result);
            copies.push_back(exportItem(result, destination, copy));
        }
    } catch (...) {
        // The overload with an error code keeps a failed clean-up from throwing and hiding the
        // first exception.
        std::error_code ignored;
        for (const auto& made : copies) std::filesystem::remove_all(made, ignored);
        throw;
    }
    return copies;
}

}  // namespace

std::vector<std::filesystem::path> run(const ConversionRequest& request, JobControl& control,
                                       const LocalProcess::Progress& progress, const CopyContents& copy) {
    FileKind kind = validate(request);
    // Made absolute so that parent_path() names a real folder even for a bare "a.png", and
    // normalised so that "x/../a.png" gives the same result.
    std::filesystem::path first = std::filesystem::absolute(request.inputs.front()).lexically_normal();
    if (!first.has_filename()) first = first.parent_path();  // a folder named with a trailing "/"
    std::filesystem::path destination =
        request.destination ? std::filesystem::absolute(*request.destination) : first.parent_path();
    control.check();

    WorkFolder work;
    const ConversionOptions& options = request.options;
    std::string extension = forcedExtension(options.tool).value_or(options.format);
    // Checked before anything is named: the format may come from an agent.
    if (!isValidExtension(extension)) throw VarnelError(texts::kInvalidOutputFormat);
    // Plain conversion keeps the name, so "photo.png" to "jpg" gives "photo.jpg"; other tools add
    // their text after a hyphen.
    std::string suffix = options.tool == FileTool::convert ? "" : "-" + std::string(text(options.tool));
    std::filesystem::path output = work.path() / (first.stem().string() + suffix + "." + extension);
    report(progress, 0.02);

    // The Job is a temporary, but it and the locals its references point to last until dispatch
    // returns.
    Paths results = dispatch(Job{request, kind, first, work.path(), output, extension, control, progress});

    control.check();
    report(progress, 0.98);
    // Created only after the engine has succeeded, so a failed conversion leaves no new
    // destination folder. An existing one is fine.
    std::filesystem::create_directories(destination);
    Paths copies = exportAll(results, destination, control, copy);
    report(progress, 1.0);
    return copies;
}

}  // namespace varnel::ConversionEngine
