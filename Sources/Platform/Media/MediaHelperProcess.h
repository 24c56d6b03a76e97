#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Platform/Media/MediaHelperProtocol.h"

namespace tesselwick {

// One running tesselwick-media-helper (or a stand-in program speaking its
// protocol), talked to over a socket pair on its standard input and output.
// Its answers are read on a thread of its own; the callbacks run on that
// thread and must not destroy this object.
class MediaHelperProcess {
public:
    // How long a pool keeps a helper that nobody asks anything. Each helper
    // holds what its decoders took (tens of megabytes after large photos and
    // PDFs) for as long as it runs, and starting one again costs a few tenths
    // of a second. A board is read in bursts (opening it, scrolling, a search)
    // with pauses of seconds between them: half a minute spans those pauses, so
    // a burst seldom pays for a restart, and the memory comes back soon after.
    static constexpr double kIdleSeconds = 30;

    struct Events {
        std::function<void(MediaAnswer)> answer;
        // Once, after the last answer: the helper ended, was killed or broke
        // the protocol.
        std::function<void()> exited;
    };

    // None when the program can't be started. The program gets no arguments
    // but `arguments`, and no path ever goes on its command line.
    static std::unique_ptr<MediaHelperProcess> start(const std::string& program, Events events,
                                                     const std::vector<std::string>& arguments = {});
    ~MediaHelperProcess();  // kills the helper and waits for it
    MediaHelperProcess(const MediaHelperProcess&) = delete;
    MediaHelperProcess& operator=(const MediaHelperProcess&) = delete;

    // False when the helper is gone.
    bool send(const MediaRequest& request);
    // Ends the helper at once; `exited` follows on the reading thread.
    void kill();
    pid_t pid() const { return pid_; }
    // Once `exited` has come: whether the helper failed by itself, killed by
    // a signal not sent through kill() (a crash, or the kill that follows a
    // broken protocol), rather than exiting of its own accord or being killed
    // by its owner.
    bool failedByItself() const;

    // Tests stand in a system out of threads for the reading thread alone:
    // while set, the helper starts but its reading thread does not.
    static void failReadingThreadsForTesting(bool fail);

private:
    MediaHelperProcess(pid_t pid, int socket, Events events);
    void readAnswers();
    void signalKill();
    void reap();

    pid_t pid_;
    int socket_;
    Events events_;
    mutable std::mutex mutex_;
    bool reaped_ = false;
    bool killedFromHere_ = false;
    int status_ = 0;  // waitpid's, once reaped
    std::thread reader_;
};

}  // namespace tesselwick
