/*
 * Describes the conversion tools in one table and answers questions about them from it. A tool's
 * enum value is its row number, so lookups index directly and parsing turns a found position back
 * into a tool. To decide whether a tool takes an input, the file's kind is identified, turned into
 * a single bit and tested against the row's mask.
 */
#include "VarnelCore/Model/FileTool.h"

#include "VarnelCore/Model/FileKind.h"
#include "VarnelCore/Model/FilePaths.h"

namespace varnel {
namespace {

// Which kinds a tool supports. `pdf` stands for documents whose extension is "pdf".
enum Support : unsigned { kImage = 1, kVideo = 2, kAudio = 4, kPDF = 8, kArchive = 16 };

// One tool's fixed facts; supportedBy is a sum of Support bits.
struct ToolRow {
    std::string_view text;
    std::string_view title;
    std::string_view symbol;
    unsigned supportedBy;
    bool isGroup;
};

constexpr unsigned kEveryKind = kImage | kVideo | kAudio | kPDF | kArchive;

// Rows must follow the order of the FileTool cases: a row out of place would give one tool
// another's texts and supported kinds. A new tool needs its case, its row and a higher
// kFileToolCount together.
constexpr std::array<ToolRow, kFileToolCount> kRows{{
    {"convert", "Convert format", "arrow.triangle.2.circlepath", kEveryKind, false},
    {"compress", "Compress", "arrow.down.right.and.arrow.up.left", kImage | kVideo | kAudio | kPDF, false},
    {"resize", "Resize image", "arrow.up.left.and.arrow.down.right", kImage, false},
    {"crop", "Crop", "crop", kImage | kVideo, false},
    {"metadata", "Remove metadata", "tag.slash", kImage | kVideo | kAudio | kPDF, false},
    {"makePDF", "Images to PDF", "doc.on.doc", kImage, true},
    {"collage", "Make a collage", "square.grid.2x2", kImage, true},
    {"readQR", "Read QR codes", "qrcode.viewfinder", kImage | kPDF, false},
    {"trim", "Trim", "scissors", kVideo | kAudio, false},
    {"mute", "Remove audio", "speaker.slash", kVideo, false},
    {"speed", "Change speed", "speedometer", kVideo, false},
    {"snapshot", "Save video frame", "camera", kVideo, false},
    {"normalize", "Normalize volume", "waveform", kAudio, false},
    {"channels", "Audio channels", "speaker.wave.2", kAudio, false},
    {"mergePDF", "Merge PDFs", "doc.on.doc", kPDF, true},
    {"splitPDF", "Split PDF pages", "rectangle.split.2x1", kPDF, false},
    {"extractText", "Extract text", "text.alignleft", kPDF, false},
    {"extractArchive", "Extract archive", "shippingbox", kArchive, false},
    {"joinVideo", "Join videos", "film.stack", kVideo, true},
    {"splitVideo", "Split video", "rectangle.split.2x1", kVideo, false},
    {"audioVideo", "Audio to video", "music.note.tv", kAudio, false},
    {"silence", "Trim edge silence", "scissors", kAudio, false},
}};

const ToolRow& rowOf(FileTool tool) { return kRows[static_cast<std::size_t>(tool)]; }

// Translates a kind into its mask bit. A document that isn't a PDF has no bit and gives 0, which
// matches no row, so "notes.txt" is turned down by every tool that is decided by the mask.
unsigned supportBit(FileKind kind, const std::filesystem::path& input) {
    switch (kind) {
        case FileKind::image: return kImage;
        case FileKind::video: return kVideo;
        case FileKind::audio: return kAudio;
        case FileKind::document: return paths::lowercasedExtension(input) == "pdf" ? unsigned{kPDF} : 0u;
        case FileKind::archive: return kArchive;
    }
    return 0;
}

}  // namespace

// Casting each index works because the enumerators count up from 0 without gaps.
const std::array<FileTool, kFileToolCount> kAllFileTools = [] {
    std::array<FileTool, kFileToolCount> all{};
    for (std::size_t i = 0; i < kFileToolCount; ++i) all[i] = static_cast<FileTool>(i);
    return all;
}();

std::string_view text(FileTool tool) { return rowOf(tool).text; }
std::string_view title(FileTool tool) { return rowOf(tool).title; }
std::string_view symbol(FileTool tool) { return rowOf(tool).symbol; }
bool isGroup(FileTool tool) { return rowOf(tool).isGroup; }

// Compares the exact, case-sensitive text of each row; an unknown name gives no tool.
std::optional<FileTool> parseFileTool(std::string_view text) {
    for (std::size_t i = 0; i < kFileToolCount; ++i) {
        if (kRows[i].text == text) return static_cast<FileTool>(i);
    }
    return std::nullopt;
}

bool supports(FileTool tool, const std::filesystem::path& input) {
    auto kind = identifyFileKind(input);
    if (!kind) return false;
    // Answered before the mask, since a text document has no bit yet can be converted.
    if (tool == FileTool::convert) return true;
    // Trim's mask is 2 + 4 = 6: an audio file's bit 4 overlaps it, an image's bit 1 does not.
    return (rowOf(tool).supportedBy & supportBit(*kind, input)) != 0;
}

}  // namespace varnel
