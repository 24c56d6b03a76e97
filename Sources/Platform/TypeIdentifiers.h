#pragma once

#include <string_view>

#include "Files/ContentType.h"

namespace tesselwick::TypeIdentifiers {

// Our table of content types, standing in for the platform's type system:
// each type with every type it conforms to. The returned types live for the
// whole program.

// The type declared for a file extension, any letter case; nullptr when none.
const ContentType* forExtension(std::string_view extension);
// A declared type by its identifier; nullptr when unknown.
const ContentType* named(std::string_view identifier);

// The content type of a directory entry: its extension's type for a package
// directory, else "public.folder"; "public.symlink" for a symbolic link; the
// extension's type for other files, else "public.data".
const ContentType& forDirectory(std::string_view extension);
const ContentType& forSymbolicLink();
const ContentType& forFile(std::string_view extension);

// A directory whose extension declares a package type is shown as one file.
bool isPackageExtension(std::string_view extension);

}  // namespace tesselwick::TypeIdentifiers
