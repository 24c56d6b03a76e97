// Speaks the media helper's protocol with canned answers, for testing what the
// app does when a helper misbehaves. By the request's path: "crash" aborts,
// "last" answers but ends at the next request without answering it,
// "hang" never answers, "garbage" writes a malformed answer, "quit" exits
// without answering, "starve" spins without answering while a process of its
// own keeps it from its CPU, "wait:<FIFO>" answers once a writer of the FIFO
// has come and gone; any other path gets a 2 × 1 image (thumbnails and
// frames) or 5 seconds (durations). Text recognition is answered with the
// helper's process id, so a test can tell helpers apart.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Platform/Media/DescriptorIO.h"
#include "Platform/Media/MediaHelperProtocol.h"

using namespace tesselwick;

namespace {

[[noreturn]] void spin() {
    volatile unsigned long spins = 0;
    for (;;) {
        spins = spins + 1;
    }
}

// Spins on one CPU beside a child spinning there at normal priority, with the
// least priority itself: it waits for the CPU far longer than it runs, as on
// a busy machine. The child ends with it.
[[noreturn]] void spinStarved() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    const pid_t parent = getpid();
    if (fork() == 0) {
        close(STDIN_FILENO);
        close(STDOUT_FILENO);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(0);  // it went before the signal was set
        spin();
    }
    setpriority(PRIO_PROCESS, 0, 19);
    spin();
}

}  // namespace

int main() {
    bool ending = false;
    for (;;) {
        unsigned char prefix[4];
        if (!DescriptorIO::readFully(STDIN_FILENO, reinterpret_cast<char*>(prefix), 4)) return 0;
        std::string body(prefix[0] | prefix[1] << 8 | prefix[2] << 16 | prefix[3] << 24, '\0');
        if (!DescriptorIO::readFully(STDIN_FILENO, body.data(), body.size())) return 0;
        auto request = MediaHelperProtocol::decodeRequest(body);
        if (!request) return 2;
        if (ending) return 0;
        if (request->path == "crash") std::abort();
        if (request->path == "hang") pause();
        if (request->path == "quit") return 0;
        if (request->path == "starve") spinStarved();
        if (request->path.starts_with("wait:")) {
            const int fifo = open(request->path.substr(5).c_str(), O_RDONLY);
            for (char byte = 0; fifo >= 0 && read(fifo, &byte, 1) > 0;) {
            }
            if (fifo >= 0) close(fifo);
        }
        if (request->kind == MediaRequestKind::recognizeLines) {
            const MediaAnswer whoAmI{request->id, MediaAnswerStatus::texts, 0, nullptr, {{std::to_string(getpid()), 1}}};
            DescriptorIO::writeFully(STDOUT_FILENO, MediaHelperProtocol::encode(whoAmI));
            continue;
        }
        if (request->path == "garbage") {
            DescriptorIO::writeFully(STDOUT_FILENO, std::string("\x03\x00\x00\x00xyz", 7));
            continue;
        }
        if (request->kind == MediaRequestKind::closeVideo) continue;
        MediaAnswer answer{request->id, MediaAnswerStatus::duration, 5, nullptr};
        if (request->kind != MediaRequestKind::duration) {
            answer.status = MediaAnswerStatus::image;
            answer.image = PixelImage::make(2, 1, 8, std::vector<std::uint8_t>(8, 0xff));
        }
        DescriptorIO::writeFully(STDOUT_FILENO, MediaHelperProtocol::encode(answer));
        ending = request->path == "last";
    }
}
