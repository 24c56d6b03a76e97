#include <algorithm>
#include <optional>
#include <unordered_map>

#include "Foundation/TextOrder.h"
#include "Layout/Grouping.h"
#include "Layout/PathComponents.h"

namespace tesselwick::Grouping {

namespace {

// The project a file belongs to: the outermost project root between the
// file's folder and its source folder, else the source's direct subfolder that
// holds it. Answers are cached per containing folder for one grouping.
class ProjectFinder {
public:
    ProjectFinder(std::span<const SourceFolder> sources, const ProjectRootTest& isProjectRoot)
        : sources_(sources), isProjectRoot_(isProjectRoot) {}

    std::optional<std::string> project(const std::string& path) {
        const SourceFolder* source = sourceHolding(path);
        if (!source) return std::nullopt;
        const std::string dir = containingFolder(path);
        if (const auto cached = cache_.find(dir); cached != cache_.end()) return cached->second;
        const auto answer = walkUp(dir, source->path.size());
        cache_.emplace(dir, answer);
        return answer;
    }

private:
    const SourceFolder* sourceHolding(const std::string& path) const {
        for (const SourceFolder& source : sources_) {
            const std::string prefix = source.path.ends_with('/') ? source.path : source.path + "/";
            if (path.starts_with(prefix)) return &source;
        }
        return nullptr;
    }

    // The source folder itself is never tested.
    std::optional<std::string> walkUp(const std::string& dir, std::size_t sourceLength) const {
        if (dir.size() <= sourceLength) return std::nullopt;  // directly in the source folder
        std::optional<std::string> found;
        std::string current = dir;
        while (true) {
            if (isProjectRoot_(current)) found = current;  // a later, outer root wins
            std::string parent = containingFolder(current);
            // The root is its own parent: an empty source path must not loop there.
            if (parent.size() <= sourceLength || parent == current) break;
            current = std::move(parent);
        }
        return found ? found : current;
    }

    std::span<const SourceFolder> sources_;
    const ProjectRootTest& isProjectRoot_;
    std::unordered_map<std::string, std::optional<std::string>> cache_;
};

}  // namespace

std::vector<LayoutGroup> byProject(std::span<const FileRef> files, std::span<const SourceFolder> sources,
                                   const ProjectRootTest& isProjectRoot) {
    ProjectFinder finder(sources, isProjectRoot);
    std::vector<std::string> keys;  // in order of first appearance; "" is loose files
    std::unordered_map<std::string, std::vector<const FileRef*>> members;
    for (const FileRef& file : files) {
        std::string key;
        if (file.info.isDirectory && isProjectRoot(file.info.path)) {
            key = file.info.path;
        } else {
            key = finder.project(file.info.path).value_or("");
        }
        auto& list = members[key];
        if (list.empty()) keys.push_back(key);
        list.push_back(&file);
    }

    std::vector<std::string> projects;
    for (const std::string& key : keys) {
        if (!key.empty()) projects.push_back(key);
    }
    const auto names = disambiguatedNames(projects);
    std::stable_sort(projects.begin(), projects.end(), [&](const std::string& a, const std::string& b) {
        return localizedStandardLess(names.at(a), names.at(b));
    });

    std::vector<LayoutGroup> result;
    for (const std::string& project : projects) {
        result.push_back({names.at(project), sortedByName(members.at(project)), std::nullopt});
    }
    if (const auto loose = members.find(""); loose != members.end()) {
        result.push_back({std::string(kLooseFilesTitle), sortedByName(loose->second), std::nullopt});
    }
    return result;
}

std::vector<LayoutGroup> byProject(std::span<const FileRef> files, std::span<const SourceFolder> sources) {
    return byProject(files, sources, looksLikeProjectRoot);
}

}  // namespace tesselwick::Grouping
