/*
 * Maps a file kind to a symbol name; the returned views point to string literals, so they stay
 * valid for the whole run.
 */
#include "Views/FileCategorySymbol.h"

namespace tesselwick {

std::string_view sidebarSymbol(FileCategory category) {
    switch (category) {
    case FileCategory::folder: return "folder";
    case FileCategory::image: return "photo";
    case FileCategory::video: return "play.rectangle";
    case FileCategory::audio: return "waveform";
    case FileCategory::pdf: return "doc.richtext";
    case FileCategory::document: return "doc.text";
    case FileCategory::spreadsheet: return "tablecells";
    case FileCategory::presentation: return "rectangle.on.rectangle.angled";
    case FileCategory::code: return "chevron.left.forwardslash.chevron.right";
    case FileCategory::text: return "text.alignleft";
    case FileCategory::archive: return "archivebox";
    case FileCategory::application: return "app";
    case FileCategory::other: return "doc";
    }
    // Reached only by a value outside the listed kinds. With no default case, compilers can warn
    // when a new kind is missing above.
    return "doc";
}

}  // namespace tesselwick
