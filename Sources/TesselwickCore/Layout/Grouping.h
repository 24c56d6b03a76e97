#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Files/SourceFolder.h"
#include "Foundation/Calendar.h"
#include "Foundation/Date.h"
#include "Layout/FileRef.h"
#include "Layout/LayoutGroup.h"

namespace tesselwick {

// Splits a board's file cards into named groups, in display order, without
// anchors. Every card lands in exactly one group; no group is empty.
namespace Grouping {

using ProjectRootTest = std::function<bool(const std::string& directoryPath)>;

// Entries whose presence makes a directory the root of a software project.
inline constexpr std::array<std::string_view, 10> projectMarkers{
    ".git",           "package.json", "Package.swift", "project.yml", "Cargo.toml",
    "pyproject.toml", "go.mod",       "Gemfile",       "pom.xml",     "build.gradle"};

inline constexpr std::string_view kLooseFilesTitle = "Loose Files";
inline constexpr std::string_view kUnknownDateTitle = "Unknown Date";

// Larger groups first, then by the category's stored text; titled by its display name.
std::vector<LayoutGroup> byType(std::span<const FileRef> files);
// Today, Yesterday, Previous 7 Days, Previous 30 Days, the months of the last
// year, older years, then Unknown Date; dates are worked out in `calendar`.
std::vector<LayoutGroup> byDateModified(std::span<const FileRef> files, Date now, const Calendar& calendar);
// One group per containing folder, titled by its name (with its parent's name
// when another folder has the same name).
std::vector<LayoutGroup> byFolder(std::span<const FileRef> files);
// One group per project below the source folders (the outermost project root,
// else the source's direct subfolder); the rest are Loose Files, last.
std::vector<LayoutGroup> byProject(std::span<const FileRef> files, std::span<const SourceFolder> sources,
                                   const ProjectRootTest& isProjectRoot);
std::vector<LayoutGroup> byProject(std::span<const FileRef> files, std::span<const SourceFolder> sources);

// A directory holding a project marker, or an entry ending in ".xcodeproj" or
// ".xcworkspace". An unreadable directory has no entries.
bool looksLikeProjectRoot(const std::string& directoryPath);

// Steps shared by the groupings.
// Ids in file-browser order of the names; equal names keep their input order.
std::vector<UUID> sortedByName(std::span<const FileRef> files);
std::vector<UUID> sortedByName(std::span<const FileRef* const> files);
// A folder's name, followed by " - " and its parent's name when another path
// ends in the same name.
std::unordered_map<std::string, std::string> disambiguatedNames(std::span<const std::string> paths);

}  // namespace Grouping
}  // namespace tesselwick
