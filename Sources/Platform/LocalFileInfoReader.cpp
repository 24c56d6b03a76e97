/*
 * Builds the FileInfo of one directory entry from its attributes, its extension and, for images
 * and videos, its pixel size. The attributes decide the kind, the kind and extension give the
 * content type, and the type gives the category. That category then decides whether the pixel size
 * is looked up.
 */
#include "Platform/LocalFileInfoReader.h"

#include <fcntl.h>

#include <unordered_map>

#include "Platform/FileAttributes.h"
#include "Platform/MediaPixelSize.h"
#include "Platform/TypeIdentifiers.h"

namespace tesselwick {

namespace {

std::string lastComponent(const std::string& path) {
    auto slash = path.rfind('/');
    // A path without a slash is its own last component; one ending in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const ContentType& contentTypeOf(FileAttributes::Kind kind, const std::string& extension) {
    switch (kind) {
        case FileAttributes::Kind::directory: return TypeIdentifiers::forDirectory(extension);
        case FileAttributes::Kind::symbolicLink: return TypeIdentifiers::forSymbolicLink();
        default: return TypeIdentifiers::forFile(extension);
    }
}

// fileCategoryOf tests the type's conformances rule by rule; a scan asks the
// same few types thousands of times, so each thread keeps the answers.
FileCategory categoryOf(const ContentType& type, bool isFolder) {
    // Folders and other entries have separate answers, as the same type can differ between them.
    // The keys are addresses, so a ContentType must stay in place for as long as the thread runs.
    thread_local std::unordered_map<const ContentType*, FileCategory> known[2];
    auto& answers = known[isFolder ? 1 : 0];
    auto found = answers.find(&type);
    if (found != answers.end()) return found->second;
    const FileCategory category = fileCategoryOf(&type, isFolder);
    answers.emplace(&type, category);
    return category;
}

}  // namespace

std::optional<FileInfo> LocalFileInfoReader::readEntry(int directoryFD, const std::string& name,
                                                       std::string path) const {
    auto attributes = FileAttributes::read(directoryFD, name.c_str());
    // An entry whose attributes cannot be read, such as one deleted since it was listed, yields no
    // info.
    if (!attributes) return std::nullopt;

    FileInfo info;
    // The name is taken before the path is moved away on the next line.
    info.name = lastComponent(path);
    info.path = std::move(path);
    const std::string extension = pathExtension(info.name);
    const ContentType& type = contentTypeOf(attributes->kind, extension);
    const bool isDirectory = attributes->kind == FileAttributes::Kind::directory;
    info.isDirectory = isDirectory;
    info.isPackage = isDirectory && TypeIdentifiers::isPackageExtension(extension);
    info.typeIdentifier = type.identifier;
    // A package is still marked as a directory but is categorised as a file, by its type.
    info.category = categoryOf(type, info.isDirectory && !info.isPackage);
    info.size = isDirectory ? 0 : attributes->size;
    info.created = attributes->created;
    info.modified = attributes->modified;
    info.fileID = attributes->inode;
    // With AT_FDCWD the name itself is resolved from the working directory, so it serves as the
    // path; under an open directory the name is just an entry, and the full path is passed.
    const char* tagPath = directoryFD == AT_FDCWD ? name.c_str() : info.path.c_str();
    info.tags = readFileTags(directoryFD, name.c_str(), tagPath);
    if (info.category == FileCategory::image || info.category == FileCategory::video) {
        info.pixelSize = mediaPixelSize(directoryFD, name, info.category == FileCategory::image);
    }
    return info;
}

}  // namespace tesselwick
