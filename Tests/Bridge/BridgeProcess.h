// Runs the built tesselwick-mcp with chosen arguments and a clean environment,
// feeding its standard input and collecting its standard output and error.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesselwick::testing {

class BridgeProcess {
 public:
  struct Outcome {
    int exitStatus = -1;  // -1 when it had to be killed
    std::string output;
    std::string error;
  };

  enum class Input { pipe, closed };

  BridgeProcess(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                Input input = Input::pipe);
  ~BridgeProcess();
  BridgeProcess(const BridgeProcess&) = delete;
  BridgeProcess& operator=(const BridgeProcess&) = delete;

  void send(std::string_view bytes);
  // The next line of standard output without its line feed; none when none comes in time.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The most resident memory the running bridge has held so far (VmHWM); 0 when unknown.
  size_t peakMemoryKiB() const;
  // Waits for the exit without closing standard input.
  Outcome waitWithInputOpen();
  // Closes standard input, reads everything else and waits for the exit.
  Outcome finish();

  static Outcome run(const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment, std::string_view input);

 private:
  bool readSome(std::chrono::steady_clock::time_point deadline);
  Outcome collect();
  void closeInput();

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int error_ = -1;
  std::string outputBytes_;
  std::string errorBytes_;
};

}  // namespace tesselwick::testing
