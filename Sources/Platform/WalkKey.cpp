#include "Platform/WalkKey.h"

#include "Foundation/TextOrder.h"

namespace tesselwick::WalkKey {

namespace {

// After a name's composed form, how the name itself stands to it. Nearly
// every name is composed already, and costs one byte more than itself.
constexpr char kBeforeComposed = '\1';
constexpr char kComposed = '\2';
constexpr char kAfterComposed = '\3';

void appendName(std::string& key, std::string_view name) {
    const std::string composed = canonicalComposition(name);
    key.append(composed).push_back('\0');
    if (name == composed) {
        key.push_back(kComposed);
        return;
    }
    key.push_back(name < std::string_view(composed) ? kBeforeComposed : kAfterComposed);
    key.append(name).push_back('\0');
}

}  // namespace

std::string of(std::string_view path) {
    std::string key;
    key.reserve(path.size() + 16);
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) appendName(key, path.substr(start, end - start));
        start = end + 1;
    }
    return key;
}

std::string pathOf(std::string_view key) {
    std::string path;
    for (std::size_t at = 0; at < key.size();) {
        const std::size_t composedEnd = key.find('\0', at);
        if (composedEnd == std::string_view::npos || composedEnd + 1 >= key.size()) break;
        const std::string_view composed = key.substr(at, composedEnd - at);
        const char standing = key[composedEnd + 1];
        at = composedEnd + 2;
        path.push_back('/');
        if (standing == kComposed) {
            path.append(composed);
            continue;
        }
        const std::size_t nameEnd = std::min(key.find('\0', at), key.size());
        path.append(key.substr(at, nameEnd - at));
        at = nameEnd + 1;
    }
    return path.empty() ? "/" : path;
}

std::pair<std::string, std::string> below(std::string_view folder) {
    const std::string key = of(folder);
    // A name below starts with a byte past NUL; the folder's own key is left out.
    std::string first = key + '\0';
    std::string past = key;
    if (past.empty()) return {std::move(first), std::string()};  // "/": everything
    past.back() = static_cast<char>(past.back() + 1);
    return {std::move(first), std::move(past)};
}

}  // namespace tesselwick::WalkKey
