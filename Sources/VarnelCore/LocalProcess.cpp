#include "VarnelCore/LocalProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <system_error>

#include "VarnelCore/FileErrors.h"
#include "VarnelCore/UUIDText.h"
#include "VarnelCore/Model/VarnelError.h"
#include "VarnelCore/Model/VarnelText.h"

extern char** environ;

namespace varnel::LocalProcess {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kOutputCap = 1'000'000;
constexpr std::size_t kReadSize = 65'536;
constexpr int kTickMilliseconds = 50;
constexpr off_t kLogTailBytes = 1 << 20;
constexpr std::size_t kMessageLength = 600;
constexpr std::size_t kMessageLines = 3;
constexpr int kDrainReads = 64;

// The child's standard-error log: made with one exclusive open, so a failure
// leaves nothing behind, and removed when the run ends.
class LogFile {
public:
    LogFile() : path_(std::filesystem::temp_directory_path() / ("varnel-log-" + freshUUIDText())) {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) throwFileError(errno, path_);
    }
    ~LogFile() {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    int fd() const { return fd_; }
    // The last lines of the log, read from at most its last megabyte.
    std::string tail() const;

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

std::string LogFile::tail() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return "";
    off_t start = std::max<off_t>(0, info.st_size - kLogTailBytes);
    std::string bytes(static_cast<std::size_t>(info.st_size - start), '\0');
    ssize_t got = ::pread(fd_, bytes.data(), bytes.size(), start);
    if (got < 0) return "";
    bytes.resize(static_cast<std::size_t>(got));
    if (start > 0) {
        // The first line was cut; keep only whole lines.
        std::size_t newline = bytes.find('\n');
        bytes.erase(0, newline == std::string::npos ? bytes.size() : newline + 1);
    }
    return bytes;
}

// "The local engine…", or the last three non-empty log lines joined by spaces.
std::string failureMessage(const LogFile& log) {
    std::string text = log.tail();
    if (!strings::isValidUTF8(text)) text.clear();
    std::vector<std::string_view> lines;
    std::string_view rest = text;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty()) lines.push_back(line);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    std::string joined;
    std::size_t first = lines.size() > kMessageLines ? lines.size() - kMessageLines : 0;
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (!joined.empty()) joined.push_back(' ');
        joined.append(lines[i]);
    }
    if (joined.empty()) return texts::kLocalEngineFailed;
    return strings::prefixCodePoints(joined, kMessageLength);
}

// Standard output of the child: captured up to about a megabyte, and read for
// ffmpeg's "out_time_us=" progress lines when a duration is given.
class OutputCollector {
public:
    OutputCollector(const Progress& progress, double duration) : progress_(progress), duration_(duration) {}

    void add(std::string_view chunk) {
        if (output_.size() < kOutputCap) output_.append(chunk);
        if (duration_ > 0) readProgress(chunk);
    }
    bool isFull() const { return output_.size() >= kOutputCap; }
    std::string result() const { return strings::isValidUTF8(output_) ? output_ : std::string(); }

private:
    void readProgress(std::string_view chunk);
    void reportLine(std::string_view line);

    const Progress& progress_;
    double duration_;
    std::string output_;
    std::string lineBuffer_;
};

void OutputCollector::readProgress(std::string_view chunk) {
    if (!strings::isValidUTF8(chunk)) return;
    lineBuffer_.append(chunk);
    std::size_t start = 0;
    for (std::size_t end; (end = lineBuffer_.find('\n', start)) != std::string::npos; start = end + 1) {
        reportLine(std::string_view(lineBuffer_).substr(start, end - start));
    }
    lineBuffer_.erase(0, start);
}

void OutputCollector::reportLine(std::string_view line) {
    constexpr std::string_view kKey = "out_time_us=";
    if (!progress_ || !line.starts_with(kKey)) return;
    line.remove_prefix(kKey.size());
    if (!line.empty() && line.front() == '+') line.remove_prefix(1);
    double microseconds = 0;
    auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), microseconds);
    // ffmpeg writes N/A before it knows a time.
    if (line.empty() || error != std::errc() || end != line.data() + line.size()) return;
    double fraction = microseconds / 1'000'000 / duration_;
    if (std::isnan(fraction)) return;
    progress_(std::clamp(fraction, 0.02, 0.98));
}

class Pipe {
public:
    Pipe() {
        if (::pipe2(fds_, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    }
    ~Pipe() {
        closeWriteEnd();
        ::close(fds_[0]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int readEnd() const { return fds_[0]; }
    int writeEnd() const { return fds_[1]; }
    void closeWriteEnd() {
        if (fds_[1] >= 0) ::close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2] = {-1, -1};
};

// The child gets /dev/null, the pipe and the log as its three streams and no
// other descriptor, default signal handling, an empty mask and a process
// group of its own, so that terminating reaches its own children too.
pid_t spawnChild(const std::filesystem::path& executable, const std::vector<std::string>& args,
                 const std::optional<std::filesystem::path>& directory, int stdoutFd, int stderrFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (directory) posix_spawn_file_actions_addchdir_np(&actions, directory->c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);

    std::string program = executable.string();
    std::vector<char*> argv{program.data()};
    std::vector<std::string> arguments = args;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) throw std::system_error(error, std::generic_category(), program);
    return pid;
}

bool hasExited(pid_t pid) {
    siginfo_t info{};
    // WNOWAIT leaves the child a zombie: it is reaped only after it has been
    // detached from the control.
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
    return info.si_pid == pid;
}

int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Watches one running child: reads its output, and sends SIGTERM to its
// group when the job is cancelled or runs out of time, SIGKILL after the grace.
class Supervisor {
public:
    Supervisor(pid_t pid, int outputFd, JobControl& control, Limits limits)
        : pid_(pid), outputFd_(outputFd), control_(control), limits_(limits), started_(Clock::now()) {
        // Wakes the loop at exit; ticks cover kernels without it.
        pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    }
    ~Supervisor() {
        if (pidfd_ >= 0) ::close(pidfd_);
    }
    Supervisor(const Supervisor&) = delete;
    Supervisor& operator=(const Supervisor&) = delete;

    void runUntilExit(OutputCollector& output);

private:
    void readOnce(OutputCollector& output);
    void drain(OutputCollector& output);
    void escalate();

    pid_t pid_;
    int outputFd_;
    int pidfd_ = -1;
    bool outputOpen_ = true;
    JobControl& control_;
    Limits limits_;
    Clock::time_point started_;
    std::optional<Clock::time_point> terminatedAt_;
    bool killed_ = false;
};

void Supervisor::runUntilExit(OutputCollector& output) {
    while (true) {
        pollfd fds[2];
        nfds_t count = 0;
        if (outputOpen_) fds[count++] = {outputFd_, POLLIN, 0};
        if (pidfd_ >= 0) fds[count++] = {pidfd_, POLLIN, 0};
        int ready = ::poll(fds, count, kTickMilliseconds);
        if (ready < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
        if (outputOpen_ && ready > 0 && fds[0].revents != 0) readOnce(output);
        if (hasExited(pid_)) {
            // A grandchild may still hold the pipe: take what is there and stop.
            drain(output);
            return;
        }
        escalate();
    }
}

void Supervisor::readOnce(OutputCollector& output) {
    char buffer[kReadSize];
    ssize_t got = ::read(outputFd_, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
        outputOpen_ = false;
        return;
    }
    output.add(std::string_view(buffer, static_cast<std::size_t>(got)));
}

void Supervisor::drain(OutputCollector& output) {
    if (!outputOpen_) return;
    ::fcntl(outputFd_, F_SETFL, ::fcntl(outputFd_, F_GETFL) | O_NONBLOCK);
    for (int i = 0; i < kDrainReads && outputOpen_; ++i) {
        char buffer[kReadSize];
        ssize_t got = ::read(outputFd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        output.add(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
}

void Supervisor::escalate() {
    auto now = Clock::now();
    if (!terminatedAt_) {
        if (control_.isCancelled() || now - started_ >= limits_.timeLimit) {
            ::kill(-pid_, SIGTERM);
            terminatedAt_ = now;
        }
    } else if (!killed_ && now - *terminatedAt_ >= limits_.killGrace) {
        ::kill(-pid_, SIGKILL);
        killed_ = true;
    }
}

}  // namespace

std::string run(const std::filesystem::path& executable, const std::vector<std::string>& args,
                const std::optional<std::filesystem::path>& directory, JobControl& control,
                const Progress& progress, double duration, Limits limits) {
    control.check();
    LogFile log;
    Pipe output;
    pid_t pid = spawnChild(executable, args, directory, output.writeEnd(), log.fd());
    output.closeWriteEnd();
    // A cancel that came before the child was attached did not reach it; the
    // supervisor sees the flag on its first tick and terminates it.
    control.attachChild(pid);
    OutputCollector collector(progress, duration);
    try {
        Supervisor(pid, output.readEnd(), control, limits).runUntilExit(collector);
    } catch (...) {
        ::kill(-pid, SIGKILL);
        control.detachChild();
        reap(pid);
        throw;
    }
    bool cancelled = control.detachChild();
    int status = reap(pid);
    if (cancelled) throw CancellationError();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw VarnelError(failureMessage(log));
    return collector.result();
}

}  // namespace varnel::LocalProcess
