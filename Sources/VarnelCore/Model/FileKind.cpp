/*
 * Sorts a path into one of five kinds and supplies what depends on the kind: its texts and its
 * output formats. Identification asks the file system about directories first, then searches the
 * extension table. The texts come from a second table indexed by the enum value, which parsing
 * searches in the other direction.
 */
#include "VarnelCore/Model/FileKind.h"

#include <algorithm>

#include "VarnelCore/Model/FilePaths.h"

namespace varnel {
namespace {

struct KindTexts {
    std::string_view text;
    std::string_view title;
    std::string_view symbol;
};

// Rows must stay in the order of the FileKind cases, since textsOf indexes by the enum value.
constexpr std::array<KindTexts, 5> kTexts{{
    {"image", "Images", "photo"},
    {"video", "Video", "film"},
    {"audio", "Audio", "waveform"},
    {"document", "Documents", "doc.text"},
    {"archive", "Archives", "archivebox"},
}};

const KindTexts& textsOf(FileKind kind) { return kTexts[static_cast<std::size_t>(kind)]; }

struct KindExtensions {
    FileKind kind;
    std::vector<std::string_view> extensions;
};

// Built on the first call and then shared. Entries must be lower case and without a dot, because
// they are compared exactly with the result of lowercasedExtension.
const std::vector<KindExtensions>& extensionTable() {
    static const std::vector<KindExtensions> table{
        {FileKind::image, {"jpg", "jpeg", "png", "webp", "heic", "heif", "tiff", "tif", "gif", "bmp", "svg"}},
        {FileKind::video, {"mp4", "mov", "mkv", "webm", "avi", "m4v"}},
        {FileKind::audio, {"mp3", "wav", "m4a", "flac", "ogg", "aac", "aiff", "aif"}},
        {FileKind::document, {"pdf", "txt", "md", "rtf"}},
        {FileKind::archive, {"zip", "tar", "gz", "gzip", "tgz", "rar", "7z", "bz2", "xz"}},
    };
    return table;
}

}  // namespace

std::string_view text(FileKind kind) { return textsOf(kind).text; }
std::string_view title(FileKind kind) { return textsOf(kind).title; }
std::string_view symbol(FileKind kind) { return textsOf(kind).symbol; }

std::optional<FileKind> parseFileKind(std::string_view text) {
    for (FileKind kind : kAllFileKinds) {
        // The match is exact and case-sensitive: "image" is found, "Images" is not.
        if (textsOf(kind).text == text) return kind;
    }
    return std::nullopt;
}

std::optional<FileKind> identifyFileKind(const std::filesystem::path& url) {
    // Checked before the name, so a folder called "photos.png" is an archive, not an image.
    if (paths::isDirectory(url)) return FileKind::archive;
    // Only the last extension counts: "backup.tar.gz" is looked up as "gz".
    std::string extension = paths::lowercasedExtension(url);
    for (const auto& row : extensionTable()) {
        if (std::find(row.extensions.begin(), row.extensions.end(), extension) != row.extensions.end()) {
            return row.kind;
        }
    }
    return std::nullopt;
}

std::vector<std::string> formats(FileKind kind, const std::filesystem::path& input) {
    switch (kind) {
        case FileKind::image: return {"png", "jpg", "webp", "heic", "tiff", "pdf"};
        case FileKind::video: return {"mp4", "mov", "mkv", "webm", "gif", "mp3", "m4a", "wav"};
        case FileKind::audio: return {"mp3", "m4a", "wav", "flac", "ogg", "aiff"};
        case FileKind::document:
            // The extension is read again because the kind alone doesn't tell a PDF from the text
            // documents.
            if (paths::lowercasedExtension(input) == "pdf") return {"png", "jpg", "txt", "docx"};
            return {"pdf", "png", "jpg", "docx"};
        case FileKind::archive: return {"zip", "tar", "tgz", "gz"};
    }
    return {};
}

}  // namespace varnel
