#pragma once

// The built program on the virtual X server the test program started, and
// the X tools a test drives and reads it with.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QRect>

#include "AppProgram/ProgramFixture.h"
#include "AppProgram/VirtualDisplay.h"

namespace tesselwick::testing {

// The X server of this test program; null or failed when none could start.
extern VirtualDisplay* virtualDisplay;

class WindowProgramFixture : public ProgramFixture {
protected:
    WindowProgramFixture() { display = virtualDisplay ? virtualDisplay->name() : std::string(); }

    void SetUp() override {
        if (display.empty()) GTEST_SKIP() << "no virtual X server: " << (virtualDisplay ? virtualDisplay->failure() : "");
    }

    static bool xdotool(const std::string& arguments) {
        return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
    }
    // What a command prints, its errors dropped.
    static std::string output(const std::string& command) {
        std::string text;
        FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
        if (!pipe) return text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
        return text;
    }
    // The X id of the visible window with this exact title; 0 when none.
    static unsigned long windowNamed(const std::string& title) {
        return std::strtoul(output("xdotool search --onlyvisible --name '^" + title + "$' | head -n1").c_str(), nullptr, 10);
    }
    // Where the X server shows the window, in screen pixels.
    static QRect windowRect(unsigned long window) {
        const std::string info = output("xwininfo -id " + std::to_string(window));
        auto number = [&](const std::string& label) {
            const auto at = info.find(label);
            return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + label.size());
        };
        return QRect(number("Absolute upper-left X:"), number("Absolute upper-left Y:"), number("Width:"),
                     number("Height:"));
    }
    // The window the window manager is to keep this one above; 0 when none.
    static unsigned long transientFor(unsigned long window) {
        const std::string property = output("xprop -id " + std::to_string(window) + " WM_TRANSIENT_FOR");
        const auto hash = property.find("# ");
        return hash == std::string::npos ? 0 : std::strtoul(property.c_str() + hash + 2, nullptr, 16);
    }
};

}  // namespace tesselwick::testing
