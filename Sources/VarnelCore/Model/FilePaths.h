#pragma once

#include <filesystem>
#include <string>

// How the conversion library reads a file URL.
namespace varnel::paths {

// The last extension without its dot; "" when there is none.
std::string extension(const std::filesystem::path& url);
// The extension, ASCII lower-cased.
std::string lowercasedExtension(const std::filesystem::path& url);
// Whether the item is a directory, links followed; a failed read means no.
bool isDirectory(const std::filesystem::path& url);

}  // namespace varnel::paths
