#pragma once

#include <optional>
#include <string>

#include "Model/Workspace.h"

namespace tesselwick {

// The desktop's applications as GIO knows them from their desktop entries:
// the handler of a link's scheme, an application by its entry's id, and
// opening a file with one. Nothing passes through a shell.
namespace DesktopApplications {

// False when no application handles the link's scheme or it could not be started.
bool openLink(const std::string& url);
std::optional<Workspace::Application> find(const std::string& desktopID);
// False when the application is gone or could not be started.
bool open(const std::string& path, const Workspace::Application& application);
// Opens the file in the application set for its type; false when none is or
// it could not be started.
bool openWithDefault(const std::string& path);

}  // namespace DesktopApplications

}  // namespace tesselwick
