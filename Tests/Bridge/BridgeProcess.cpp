/*
 * Spawns the bridge program with pipes in place of its standard streams and talks to it through
 * the parent's ends. The constructor starts the process, `send` writes to its input, and
 * `readLine` and `collect` both draw on `readSome`, which moves output and error into two member
 * buffers as they arrive. `collect` empties both pipes, reaps the child and moves the buffers into
 * the outcome, so lines already taken by `readLine` are not in it. `peakMemoryKiB` needs the
 * running process and therefore comes before `finish` or `waitWithInputOpen`.
 */
#include "BridgeProcess.h"
#include "Support/ProgramPaths.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace tesselwick::testing {

namespace {

constexpr auto runLimit = std::chrono::seconds(30);

// Both ends are close-on-exec, so the child keeps just the copies that dup2 places on its standard
// descriptors.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    read = ends[0];
    write = ends[1];
  }
};

void closeFD(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

BridgeProcess::BridgeProcess(const std::vector<std::string>& arguments,
                             const std::map<std::string, std::string>& environment, Input inputMode) {
  // A bridge that exits early must not end the test through a write to its input.
  ::signal(SIGPIPE, SIG_IGN);
  Pipe input, output, error;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (inputMode == Input::closed) {
    posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_adddup2(&actions, input.read, STDIN_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, error.write, STDERR_FILENO);

  std::vector<std::string> argumentTexts{tesselwick::testing::besideThisProgram(TESSELWICK_MCP_PATH)};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers are taken only once every text is in the vector, since growth could move the
  // strings they point into.
  for (auto& text : argumentTexts) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<std::string> variableTexts;
  for (const auto& [name, value] : environment) variableTexts.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& text : variableTexts) envp.push_back(text.data());
  envp.push_back(nullptr);

  // The child gets exactly the given variables; nothing of the test's own environment is passed
  // on.
  const int spawned = ::posix_spawn(&pid_, tesselwick::testing::besideThisProgram(TESSELWICK_MCP_PATH).c_str(), &actions, nullptr, argv.data(), envp.data());
  // The parent gives up the child's ends: while it held a write end open, reading output or error
  // would never reach its end.
  posix_spawn_file_actions_destroy(&actions);
  ::close(input.read);
  ::close(output.write);
  ::close(error.write);
  input_ = input.write;
  output_ = output.read;
  error_ = error.read;
  if (spawned != 0) throw std::runtime_error("can't start " + tesselwick::testing::besideThisProgram(TESSELWICK_MCP_PATH));
}

BridgeProcess::~BridgeProcess() {
  // `collect` sets pid_ to -1 after reaping, so this kills only a bridge whose outcome was not
  // collected.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  closeFD(input_);
  closeFD(output_);
  closeFD(error_);
}

void BridgeProcess::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(input_, bytes.data(), bytes.size());
    // A bridge that has gone makes the write fail; the remaining bytes are dropped without an
    // error.
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void BridgeProcess::closeInput() { closeFD(input_); }

std::optional<std::string> BridgeProcess::readLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    const auto feed = outputBytes_.find('\n');
    if (feed != std::string::npos) {
      std::string line = outputBytes_.substr(0, feed);
      outputBytes_.erase(0, feed + 1);
      return line;
    }
    if (!readSome(deadline)) return std::nullopt;
  }
}

// Reads whatever standard output or error holds; false at the deadline or when both have ended.
bool BridgeProcess::readSome(std::chrono::steady_clock::time_point deadline) {
  // poll skips a negative descriptor and leaves its revents at 0, so a stream that has ended drops
  // out while the other is still read.
  pollfd descriptors[2] = {{output_, POLLIN, 0}, {error_, POLLIN, 0}};
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0 || (output_ < 0 && error_ < 0)) return false;
  if (::poll(descriptors, 2, static_cast<int>(left.count())) <= 0) return false;
  int* fds[2] = {&output_, &error_};
  std::string* buffers[2] = {&outputBytes_, &errorBytes_};
  for (int index = 0; index < 2; ++index) {
    if (descriptors[index].revents == 0) continue;
    char buffer[65536];
    const ssize_t count = ::read(*fds[index], buffer, sizeof buffer);
    // A hang-up sets revents too, and read then returns 0. Closing sets the descriptor to -1, by
    // which `collect` tells an ended stream from one cut off at the deadline.
    if (count <= 0) {
      closeFD(*fds[index]);
    } else {
      buffers[index]->append(buffer, static_cast<size_t>(count));
    }
  }
  return true;
}

size_t BridgeProcess::peakMemoryKiB() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string name; status >> name;) {
    if (name == "VmHWM:") {
      size_t kibibytes = 0;
      status >> kibibytes;
      return kibibytes;
    }
  }
  return 0;
}

BridgeProcess::Outcome BridgeProcess::collect() {
  const auto deadline = std::chrono::steady_clock::now() + runLimit;
  while (readSome(deadline)) {
  }
  Outcome outcome;
  if (output_ >= 0 || error_ >= 0) ::kill(pid_, SIGKILL);  // still running at the deadline
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  // A bridge ended by a signal leaves exitStatus at -1.
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  outcome.output = std::move(outputBytes_);
  outcome.error = std::move(errorBytes_);
  return outcome;
}

BridgeProcess::Outcome BridgeProcess::waitWithInputOpen() {
  auto outcome = collect();
  closeInput();
  return outcome;
}

BridgeProcess::Outcome BridgeProcess::finish() {
  closeInput();
  return collect();
}

BridgeProcess::Outcome BridgeProcess::run(const std::vector<std::string>& arguments,
                                          const std::map<std::string, std::string>& environment,
                                          std::string_view input) {
  BridgeProcess process(arguments, environment);
  process.send(input);
  return process.finish();
}

}  // namespace tesselwick::testing
