/*
 * Builds the lists of conversion choices for a selection of paths. wheelChoices joins the other
 * builders: it gathers format conversions, one-click tools and combining tools, picks one page and
 * filters it by whether the media engine is there. A tool is offered only when varnel::supports
 * accepts all inputs, and a single folder in the selection empties each list. defaultFormat works
 * at the other end: FileAction::options calls it for actions with an empty format, which is how
 * the tool and resize actions here are made.
 */
#include "Tools/FileActions.h"

#include <algorithm>

#include "VarnelCore/Model/FileKind.h"
#include "VarnelCore/Model/FilePaths.h"
#include "VarnelCore/Model/VarnelText.h"

namespace tesselwick::FileActions {
namespace {

using varnel::FileTool;
using Paths = std::vector<std::filesystem::path>;

// The order here is the order in which tools offers them. The size in the type must follow the
// list, as a larger number would fill the rest with the enumerator of value zero.
constexpr std::array<FileTool, 10> kOneClickTools{
    FileTool::compress, FileTool::metadata, FileTool::extractText, FileTool::readQR,    FileTool::splitPDF,
    FileTool::snapshot, FileTool::mute,     FileTool::normalize,   FileTool::silence,   FileTool::extractArchive,
};
constexpr std::array<FileTool, 4> kCombiningTools{FileTool::makePDF, FileTool::collage, FileTool::mergePDF,
                                                  FileTool::joinVideo};
// Compared with normalized extensions, so "jpeg" and "tif" need no entries of their own.
constexpr std::array<std::string_view, 5> kKeptImageFormats{"png", "jpg", "heic", "tiff", "webp"};
constexpr std::array<std::string_view, 6> kKeptAudioFormats{"mp3", "wav", "m4a", "flac", "aiff", "ogg"};
constexpr double kCompressQuality = 0.7;
constexpr double kResizeQuality = 0.9;

std::string actionTitle(FileTool tool) {
    switch (tool) {
        case FileTool::compress: return "Compress";
        case FileTool::metadata: return "Remove Metadata";
        case FileTool::makePDF: return "Combine into PDF";
        case FileTool::collage: return "Make a Collage";
        case FileTool::readQR: return "Read QR Codes";
        case FileTool::mute: return "Remove Audio";
        case FileTool::snapshot: return "Save First Frame";
        case FileTool::normalize: return "Normalize Volume";
        case FileTool::mergePDF: return "Merge PDFs";
        case FileTool::splitPDF: return "Split into Pages";
        case FileTool::extractText: return "Extract Text";
        case FileTool::extractArchive: return "Extract Archive";
        case FileTool::joinVideo: return "Join Videos";
        case FileTool::silence: return "Trim Edge Silence";
        // A tool without a title of its own here shows the one from the library.
        default: return std::string(varnel::title(tool));
    }
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool anyFolder(const Paths& inputs) { return std::any_of(inputs.begin(), inputs.end(), isFolder); }

// True for an empty selection, so callers must rule that out first, as tools and combined do.
bool allSupport(FileTool tool, const Paths& inputs) {
    return std::all_of(inputs.begin(), inputs.end(), [tool](const auto& input) { return varnel::supports(tool, input); });
}

// The empty format leaves the choice to defaultFormat for each input, and width 0 goes along
// unused by the title.
FileAction toolAction(FileTool tool, FileAction::Mode mode) {
    double quality = tool == FileTool::compress ? kCompressQuality : varnel::ConversionOptions().quality;
    return FileAction{tool, "", 0, quality, mode, actionTitle(tool)};
}

FileAction resizeAction(std::int64_t width) {
    return FileAction{FileTool::resize, "", width, kResizeQuality, FileAction::Mode::each,
                      "Resize to " + std::to_string(width) + " Wide"};
}

}  // namespace

std::string normalized(std::string_view extension) {
    std::string lower = varnel::strings::lowercasedASCII(extension);
    if (lower == "jpeg") return "jpg";
    if (lower == "tif") return "tiff";
    if (lower == "aif") return "aiff";
    return lower;
}

std::string defaultFormat(FileTool tool, const std::filesystem::path& input) {
    std::string extension = normalized(varnel::paths::extension(input));
    // A file of unknown kind is treated as an archive and so gets "zip".
    switch (varnel::identifyFileKind(input).value_or(varnel::FileKind::archive)) {
        case varnel::FileKind::image:
            if (tool == FileTool::compress) return "jpg";
            // "scan.TIF" normalizes to "tiff" and stays that way, while an image with the
            // extension "gif" becomes "png".
            return contains(kKeptImageFormats, extension) ? extension : "png";
        case varnel::FileKind::video: return "mp4";
        case varnel::FileKind::audio:
            if (tool == FileTool::compress) return "mp3";
            return contains(kKeptAudioFormats, extension) ? extension : "wav";
        case varnel::FileKind::document: return "pdf";
        case varnel::FileKind::archive: return "zip";
    }
    return "zip";
}

bool isFolder(const std::filesystem::path& url) { return varnel::paths::isDirectory(url); }

std::vector<std::string> convertFormats(const Paths& inputs) {
    std::vector<std::string> running;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        auto kind = varnel::identifyFileKind(inputs[i]);
        // One unidentified file or folder leaves no format that all inputs share, so the whole
        // list is empty.
        if (!kind || isFolder(inputs[i])) return {};
        auto own = varnel::formats(*kind, inputs[i]);
        // The first input sets the formats and their order, and later inputs only take some away:
        // png, jpg, pdf followed by an input with pdf, png leaves png, pdf.
        if (i == 0) {
            running = own;
            continue;
        }
        std::erase_if(running, [&](const std::string& format) {
            return std::find(own.begin(), own.end(), format) == own.end();
        });
    }
    // Runs after the intersection and removes the extension of each input, so a.png with b.JPEG
    // offers neither "png" nor "jpg". FileAction::accepts refuses the same conversions.
    for (const auto& input : inputs) {
        std::erase(running, normalized(varnel::paths::extension(input)));
    }
    return running;
}

FileAction convert(const std::string& format) {
    return FileAction{FileTool::convert, format, 0, varnel::ConversionOptions().quality, FileAction::Mode::each,
                      varnel::strings::uppercasedASCII(format)};
}

std::vector<FileAction> tools(const Paths& inputs) {
    if (inputs.empty() || anyFolder(inputs)) return {};
    std::vector<FileAction> result;
    for (FileTool tool : kOneClickTools) {
        if (allSupport(tool, inputs)) result.push_back(toolAction(tool, FileAction::Mode::each));
    }
    if (allSupport(FileTool::resize, inputs)) {
        // kResizeWidths runs from wide to narrow, so the resize actions do too.
        for (std::int64_t width : kResizeWidths) result.push_back(resizeAction(width));
    }
    return result;
}

std::vector<FileAction> combined(const Paths& inputs) {
    // Combining needs at least two files, which also rules out the empty selection that allSupport
    // would pass.
    if (anyFolder(inputs) || inputs.size() < 2) return {};
    std::vector<FileAction> result;
    for (FileTool tool : kCombiningTools) {
        if (allSupport(tool, inputs)) result.push_back(toolAction(tool, FileAction::Mode::combined));
    }
    return result;
}

std::vector<FileAction> wheelChoices(const Paths& inputs, bool toolPage, bool mediaEngine) {
    std::vector<FileAction> convertActions;
    for (const auto& format : convertFormats(inputs)) convertActions.push_back(convert(format));
    std::vector<FileAction> toolActions = tools(inputs);
    // tools adds a resize action for each width, and only the one for 1920 stays here. That width
    // must remain in kResizeWidths, or the wheel has no resize action.
    std::erase_if(toolActions, [](const FileAction& action) {
        return action.tool == FileTool::resize && action.width != 1920;
    });
    for (auto& action : combined(inputs)) toolActions.push_back(std::move(action));
    // The condition groups as (toolPage or no formats), so formats show only when the tool page
    // was not asked for and there are some.
    auto candidates = toolPage || convertActions.empty() ? toolActions : convertActions;
    if (!mediaEngine) {
        // Each action is asked about the whole selection, so one video or audio input drops them
        // all. With images alone, only actions that write webp go, such as removing metadata from
        // a webp file, whose default format is webp again.
        std::erase_if(candidates, [&](const FileAction& action) { return action.needsMediaEngine(inputs); });
    }
    return candidates;
}

}  // namespace tesselwick::FileActions
