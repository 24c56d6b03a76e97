#include "Platform/Media/MediaHelperProcess.h"

#include "Platform/Media/DescriptorIO.h"
#include "Platform/Media/SpawningThread.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

extern char** environ;

namespace tesselwick {
namespace {

// Several helpers already run side by side; text recognition's OpenMP threads
// would only spin against each other (and against the app) under load.
std::vector<std::string> helperEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string_view(*entry).starts_with("OMP_THREAD_LIMIT=")) continue;
        entries.emplace_back(*entry);
    }
    entries.emplace_back("OMP_THREAD_LIMIT=1");
    return entries;
}

// Without its helper the app shows icons in place of thumbnails; one line per
// program and run says which path was tried, not one per file.
void reportStartFailure(const std::string& program, int error) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    if (!reported.insert(program).second) return;
    std::fprintf(stderr,
                 "Tesselwick: the media helper \"%s\" can't be started (%s); files show their icons and their "
                 "contents aren't read.\n",
                 program.c_str(), std::strerror(error));
}

std::atomic<bool> readingThreadsFail{false};

}  // namespace

void MediaHelperProcess::failReadingThreadsForTesting(bool fail) { readingThreadsFail = fail; }

std::unique_ptr<MediaHelperProcess> MediaHelperProcess::start(const std::string& program, Events events,
                                                             const std::vector<std::string>& arguments) {
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDOUT_FILENO);
    // The app's other descriptors stay out of a process that reads hostile files.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = helperEnvironment();
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    int spawned = 0;
    // A system out of threads costs this helper, like any other failed start;
    // the pools count on a null here to give the slot back.
    try {
        SpawningThread::run(
            [&] { spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()); });
    } catch (const std::system_error& error) {
        spawned = error.code().value();
    }
    posix_spawn_file_actions_destroy(&actions);
    close(sockets[1]);
    if (spawned != 0) {
        close(sockets[0]);
        reportStartFailure(program, spawned);
        return nullptr;
    }
    std::unique_ptr<MediaHelperProcess> process(new MediaHelperProcess(pid, sockets[0], std::move(events)));
    try {
        if (readingThreadsFail) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        process->reader_ = std::thread([helper = process.get()] { helper->readAnswers(); });
    } catch (const std::system_error& error) {
        reportStartFailure(program, error.code().value());
        return nullptr;  // the helper is killed and reaped on the way out
    }
    return process;
}

MediaHelperProcess::MediaHelperProcess(pid_t pid, int socket, Events events)
    : pid_(pid), socket_(socket), events_(std::move(events)) {}

MediaHelperProcess::~MediaHelperProcess() {
    kill();
    if (reader_.joinable()) {
        reader_.join();
    } else {
        reap();
    }
    close(socket_);
}

bool MediaHelperProcess::send(const MediaRequest& request) {
    return DescriptorIO::writeFully(socket_, MediaHelperProtocol::encode(request));
}

void MediaHelperProcess::kill() {
    std::lock_guard lock(mutex_);
    killedFromHere_ = true;
    // Once reaped, the number may belong to another process.
    if (!reaped_) ::kill(pid_, SIGKILL);
}

// Kills without counting as killed from here: the helper already broke the
// protocol or closed its output, which is its own failure.
void MediaHelperProcess::signalKill() {
    std::lock_guard lock(mutex_);
    if (!reaped_) ::kill(pid_, SIGKILL);
}

bool MediaHelperProcess::failedByItself() const {
    std::lock_guard lock(mutex_);
    if (!reaped_) return false;
    return WIFSIGNALED(status_) && !(killedFromHere_ && WTERMSIG(status_) == SIGKILL);
}

void MediaHelperProcess::readAnswers() {
    MediaMessageReader messages(MediaHelperProtocol::kMaxAnswerBody);
    std::vector<char> buffer(256 * 1024);
    bool broken = false;
    while (!broken) {
        ssize_t count = ::read(socket_, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        messages.append(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
        while (auto body = messages.next()) {
            auto answer = MediaHelperProtocol::decodeAnswer(*body);
            if (!answer) {
                broken = true;
                break;
            }
            if (events_.answer) events_.answer(std::move(*answer));
        }
        broken = broken || messages.failed();
    }
    // A helper that broke the protocol or closed its output is done for.
    signalKill();
    reap();
    if (events_.exited) events_.exited();
}

void MediaHelperProcess::reap() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(mutex_);
    reaped_ = true;
    status_ = status;
}

}  // namespace tesselwick
