// Plays the children the process runner must cope with; the first argument
// picks the behaviour.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// A pipe may accept fewer bytes than offered, so this goes on from where the last write stopped. A
// failed write ends the process with 3, distinct from the 2 of an unknown mode.
void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (count <= 0) std::exit(3);
        done += static_cast<std::size_t>(count);
    }
}

// A file that can't be opened gives an empty string.
std::string fileContents(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Pretends to be `ffmpeg -hide_banner -encoders`: counts its runs and prints
// the listing file.
int encoders() {
    // Appending adds one line for each run, so the number of lines is the number of runs.
    if (const char* counter = std::getenv("VARNEL_CHILD_COUNTER")) std::ofstream(counter, std::ios::app) << "run\n";
    if (const char* listing = std::getenv("VARNEL_CHILD_ENCODERS")) writeAll(1, fileContents(listing));
    // The listing is printed before the status applies, so a failing run can still have output.
    const char* status = std::getenv("VARNEL_CHILD_EXIT");
    return status ? std::atoi(status) : 0;
}

// Uses _exit because exit isn't async-signal-safe.
void onTermExitZero(int) { _exit(0); }

int openDescriptors() {
    DIR* folder = ::opendir("/proc/self/fd");
    std::string listed;
    while (dirent* entry = ::readdir(folder)) {
        // Skips "." and "..", and the descriptor that opendir itself holds, leaving those that
        // were open before the call.
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == ::dirfd(folder)) continue;
        listed += std::string(entry->d_name) + "\n";
    }
    ::closedir(folder);
    writeAll(1, listed);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    // A missing argument reads as empty, which atoi turns into 0, so "exit" without a number
    // succeeds.
    auto arg = [&](int i) { return std::string(argc > i ? argv[i] : ""); };
    if (mode == "-hide_banner") return encoders();
    if (mode == "stdout") return writeAll(1, arg(2)), 0;
    if (mode == "stderr") return writeAll(2, arg(2)), std::atoi(arg(3).c_str());
    if (mode == "exit") return std::atoi(arg(2).c_str());
    if (mode == "cwd") {
        char buffer[4096];
        return writeAll(1, ::getcwd(buffer, sizeof buffer)), 0;
    }
    if (mode == "stdin") {
        char buffer[16];
        // Prints the count that read returned, not the bytes: 0 at end of input, -1 on an error
        // such as a closed descriptor.
        return writeAll(1, std::to_string(::read(0, buffer, sizeof buffer))), 0;
    }
    if (mode == "fds") return openDescriptors();
    if (mode == "chunks") {
        // Each argument is written on its own, so the reader sees separate reads.
        for (int i = 2; i < argc; ++i) {
            writeAll(1, argv[i]);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }
    if (mode == "big") {
        std::string block(65536, 'a');
        // The last block is cut to what remains: 100000 is written as 65536 and then 34464 bytes.
        for (long left = std::atol(arg(2).c_str()); left > 0; left -= static_cast<long>(block.size())) {
            writeAll(1, block.substr(0, static_cast<std::size_t>(std::min<long>(left, 65536))));
        }
        return 0;
    }
    // The bytes FF and FE occur nowhere in valid UTF-8.
    if (mode == "invalid-utf8") return writeAll(1, "ok\xff\xfe"), 0;
    if (mode == "wait") {
        // Announces itself as a progress line, then waits to be signalled.
        if (arg(2) == "term-exits-0") ::signal(SIGTERM, onTermExitZero);
        // The signal disposition is set before the line below is written, so a parent that signals
        // on seeing the line finds it in place.
        if (arg(2) == "ignore-term") ::signal(SIGTERM, SIG_IGN);
        writeAll(1, "out_time_us=1000\n");
        while (true) ::pause();
    }
    if (mode == "grandchild") {
        // The child exits at once while the grandchild lives on, so a reader waiting for end of
        // file on stdout would not get it. The printed pid lets the caller find the grandchild.
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            while (true) ::pause();  // keeps the inherited stdout open
        }
        writeAll(1, std::to_string(grandchild) + "\n");
        return 0;
    }
    std::cerr << "unknown mode " << mode << "\n";
    return 2;
}
