#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/MainLoop.h"

namespace tesselwick {

// A source of file-system changes below a list of folders. Changed paths are
// handed over on the main loop, raw: a file, a folder, the same path more than
// once. Paths are written under the root texts as given, never resolved.
class FolderEvents {
public:
    using Handler = std::function<void(std::vector<std::string> paths)>;
    // A one-line warning for the system log (the user is never shown it).
    using Warning = std::function<void(const std::string& line)>;

    virtual ~FolderEvents() = default;
    // After stop nothing reaches the handler. Stopping again does nothing.
    virtual void stop() = 0;
};

// Makes the events for `roots`. The handler and the warning run on `loop`.
using FolderEventsFactory = std::function<std::unique_ptr<FolderEvents>(
    const std::vector<std::string>& roots, std::shared_ptr<MainLoop> loop, FolderEvents::Handler handler,
    FolderEvents::Warning warning)>;

}  // namespace tesselwick
