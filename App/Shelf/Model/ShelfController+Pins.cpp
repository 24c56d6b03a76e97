/*
 * Keeps the list of pinned files and stores it under one defaults key. Changes go through pin()
 * and unpin(), which rewrite the whole stored list and then notify; load() fills the list once,
 * from make(), without notifying. The path identifies a pin, and the bookmark only goes along with
 * it.
 */
#include <algorithm>
#include <filesystem>

#include "Files/FileInfo.h"
#include "Platform/Defaults.h"
#include "Platform/SecurityScope.h"
#include "Shelf/Model/ShelfController.h"
#include "Shelf/Model/ShelfTexts.h"

namespace tesselwick {

void ShelfController::pin(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        std::string standardized = standardizedPath(path);
        // Compares standardized paths, so two spellings that standardize alike give one pin. A
        // known pin keeps its place.
        bool known = std::any_of(pinned_.begin(), pinned_.end(),
                                 [&](const PinnedFile& pin) { return pin.path == standardized; });
        if (known) continue;
        std::optional<std::string> bookmark;
        if (services_.securityScope) {
            bookmark = services_.securityScope->makeBookmark(path);
            services_.securityScope->open(bookmark, standardized);
        }
        // Inserting at the front reverses a batch: pinning a, then b, gives b, a.
        pinned_.insert(pinned_.begin(), PinnedFile{std::move(standardized), std::move(bookmark)});
    }
    save();
    notifyChanged();
}

void ShelfController::unpin(const PinnedFile& pin) {
    std::erase_if(pinned_, [&](const PinnedFile& each) { return each.path == pin.path; });
    save();
    notifyChanged();
}

void ShelfController::save() {
    if (!services_.defaults) return;
    services_.defaults->set(ShelfTexts::kDefaultsKey, Defaults::Data{PinnedFile::encodeList(pinned_)});
}

// Writes nothing back: refreshed bookmarks and dropped pins reach the stored
// value with the next save.
void ShelfController::load() {
    if (!services_.defaults) return;
    auto bytes = services_.defaults->data(ShelfTexts::kDefaultsKey);
    if (!bytes) return;
    auto stored = PinnedFile::decodeList(*bytes);
    // Unreadable data leaves the list as it was.
    if (!stored) return;
    std::vector<PinnedFile> pins;
    for (PinnedFile& pin : *stored) {
        if (services_.securityScope) {
            auto opened = services_.securityScope->open(pin.bookmark, pin.path);
            // Opening the bookmark may give another path, so this must come before the existence
            // check below.
            pin.path = opened.path;
            if (opened.refreshed) pin.bookmark = opened.refreshed;
        }
        // With an error code exists() reports failure instead of throwing; a path that can't be
        // checked counts as gone.
        std::error_code error;
        if (std::filesystem::exists(pin.path, error)) pins.push_back(std::move(pin));
    }
    pinned_ = std::move(pins);
}

}  // namespace tesselwick
