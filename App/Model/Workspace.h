#pragma once

#include <string>
#include <vector>

namespace tesselwick {

// The desktop's file operations. Paths go to the system as file URLs or
// direct calls, never through a shell. Main thread only.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Opens the file in its default application; the outcome is not reported.
    virtual void open(const std::string& path) = 0;
    // Shows the files selected in the file manager.
    virtual void reveal(const std::vector<std::string>& paths) = 0;
    // Moves the file to the user's trash; false when it stays where it is.
    virtual bool moveToTrash(const std::string& path) = 0;
    // Whether the user asked the desktop to reduce motion (animations off).
    virtual bool reduceMotion() const { return false; }
    // Whether the user asked for stronger contrast.
    virtual bool increaseContrast() const { return false; }
};

}  // namespace tesselwick
