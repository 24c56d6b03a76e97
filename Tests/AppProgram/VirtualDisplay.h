#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace tesselwick::testing {

// An Xvfb server on a display number it picks itself (-displayfd), ended
// with the object. `name()` is empty when no server could be started.
class VirtualDisplay {
public:
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // A test program's own server, with Qt sent to it; none when the program
    // only lists its tests (as CTest does at build time). Without a server
    // Qt draws offscreen.
    static std::unique_ptr<VirtualDisplay> forTestProgram(int argc, char** argv, int width, int height);

    const std::string& name() const { return name_; }
    const std::string& failure() const { return failure_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string failure_;
};

}  // namespace tesselwick::testing
