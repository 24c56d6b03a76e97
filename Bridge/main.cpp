// tesselwick-mcp: relays JSON-RPC messages, one per line on standard input, to the app's
// loopback MCP endpoint, and writes each answer as one line to standard output.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "BridgeSettings.h"
#include "BridgeSetupError.h"
#include "LineSplitter.h"
#include "LineWriter.h"
#include "Relay.h"

extern char** environ;

namespace {

using tesselwick::BridgeSettings;

BridgeSettings::Environment processEnvironment() {
  BridgeSettings::Environment environment;
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (!equals) continue;
    environment.emplace(std::string(*entry, static_cast<size_t>(equals - *entry)), std::string(equals + 1));
  }
  return environment;
}

// A standard descriptor the parent left closed would be the next one opened, and libcurl's
// own sockets would then be read as input or written with answers. Hold it on /dev/null.
void holdStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

void handOver(tesselwick::LineSplitter::Line line, tesselwick::Relay& relay) {
  if (line.overLong) {
    relay.refuseOverLong(line.refusalID);
  } else if (!tesselwick::LineSplitter::isBlank(line.text)) {
    relay.relay(std::move(line.text));
  }
}

// Reads what standard input holds now and relays every whole line. Returns false at its end.
bool readInput(tesselwick::LineSplitter& lines, tesselwick::Relay& relay) {
  char buffer[65536];
  const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  const bool ended = count <= 0;
  if (!ended) lines.append(std::string_view(buffer, static_cast<size_t>(count)));
  while (auto line = lines.nextLine()) handOver(std::move(*line), relay);
  if (ended) {
    if (auto line = lines.finalLine()) handOver(std::move(*line), relay);
  }
  return !ended;
}

int relayUntilInputEnds(const BridgeSettings& settings) {
  tesselwick::LineWriter output(STDOUT_FILENO);
  tesselwick::Relay relay(settings, output);
  tesselwick::LineSplitter lines;
  bool reading = true;
  while (true) {
    relay.perform();
    if (!reading && relay.idle()) return 0;
    const bool inputReady = relay.wait(reading ? STDIN_FILENO : -1);
    if (inputReady) reading = readInput(lines, relay);
  }
}

}  // namespace

int main(int argc, char** argv) {
  holdStandardDescriptors();
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  BridgeSettings settings;
  try {
    settings = BridgeSettings::read(arguments, processEnvironment());
  } catch (const tesselwick::BridgeSetupError& error) {
    std::fputs(error.what(), stderr);
    return tesselwick::BridgeSetupError::exitStatus;
  }
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 1;
  const int status = relayUntilInputEnds(settings);
  curl_global_cleanup();
  return status;
}
