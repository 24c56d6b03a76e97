/*
 * Resolves a stored bookmark through the backend, starts access to the resulting path and
 * remembers it until closed. Opens are not counted: two opens of one path start access once, and a
 * single close ends it. Close needs the path that open returned, which can differ from the
 * fallback.
 */
#include "Platform/SecurityScope.h"

namespace tesselwick {

SecurityScope::SecurityScope(std::shared_ptr<BookmarkBackend> backend) : backend_(std::move(backend)) {}

SecurityScope::Opened SecurityScope::open(const std::optional<std::string>& bookmark,
                                          const std::string& fallbackPath) {
    if (!bookmark) return {fallbackPath, std::nullopt};
    std::optional<BookmarkBackend::Resolution> resolved = backend_->resolve(*bookmark);
    if (!resolved) return {fallbackPath, std::nullopt};

    // Refused access is not remembered, so a later open tries again.
    if (!active_.contains(resolved->path) && backend_->startAccess(resolved->path)) {
        active_.emplace(resolved->path, resolved->path);
    }
    std::optional<std::string> refreshed;
    // Even a stale bookmark yields no replacement when make gives none.
    if (resolved->stale) refreshed = backend_->make(resolved->path);
    return {resolved->path, std::move(refreshed)};
}

void SecurityScope::close(const std::string& path) {
    auto entry = active_.find(path);
    if (entry == active_.end()) return;
    // Taken out first, since the erase destroys the entry.
    std::string started = std::move(entry->second);
    active_.erase(entry);
    backend_->stopAccess(started);
}

std::optional<std::string> SecurityScope::makeBookmark(const std::string& path) { return backend_->make(path); }

}  // namespace tesselwick
