#pragma once

#include "Platform/BookmarkBackend.h"

namespace tesselwick {

// Linux has no bookmarks and no sandbox: access is plain file permissions.
// It makes no bookmark and resolves none, so every item is reached by its
// stored path; stored bookmark bytes are kept as they are.
class PlainFileAccess final : public BookmarkBackend {
public:
    std::optional<std::string> make(const std::string&) override { return std::nullopt; }
    std::optional<Resolution> resolve(const std::string&) override { return std::nullopt; }
    bool startAccess(const std::string&) override { return true; }
    void stopAccess(const std::string&) override {}
};

}  // namespace tesselwick
