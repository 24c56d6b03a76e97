#include "AI/AISortRule.h"

#include "Files/FileInfo.h"
#include "Foundation/CaseFolding.h"
#include "Foundation/TextTrimming.h"
#include "Layout/PathComponents.h"

namespace tesselwick {

// The value is the user's text: it is only ever looked for, never used as a
// pattern or a path.
bool AISortRule::matches(const FileInfo& info) const {
    const std::string_view wanted = trimmingWhitespaceAndNewlines(value);
    if (wanted.empty()) return false;
    switch (match) {
        case Match::fileType: return text(info.category) == wanted;
        case Match::nameContains: return localizedCaseInsensitiveContains(info.name, wanted);
        case Match::folderContains: return localizedCaseInsensitiveContains(containingFolder(info.path), wanted);
    }
    return false;
}

}  // namespace tesselwick
