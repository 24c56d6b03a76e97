#pragma once

#include <filesystem>
#include <string>

namespace varnel {

// Writes beside the final name and renames over it, so the file is whole or absent.
void writeAtomically(const std::filesystem::path& path, const std::string& contents);
// A fresh name beside `path` for a file that will be renamed onto it.
std::filesystem::path temporarySibling(const std::filesystem::path& path);

}  // namespace varnel
