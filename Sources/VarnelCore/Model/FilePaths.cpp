/*
 * Reads a path's extension from its name alone, and its directory status from the file system.
 */
#include "VarnelCore/Model/FilePaths.h"

#include <sys/stat.h>

#include "VarnelCore/Model/VarnelText.h"

namespace varnel::paths {

std::string extension(const std::filesystem::path& url) {
    std::string dotted = url.extension().string();
    // The dot is the first character; substr(1) on an empty string would throw.
    return dotted.empty() ? dotted : dotted.substr(1);
}

std::string lowercasedExtension(const std::filesystem::path& url) {
    return strings::lowercasedASCII(extension(url));
}

bool isDirectory(const std::filesystem::path& url) {
    struct stat info {};
    return ::stat(url.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace varnel::paths
