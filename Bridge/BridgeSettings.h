// The bridge's settings, read once at start-up from the command line and the environment.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tesselwick {

struct BridgeSettings {
  using Environment = std::map<std::string, std::string>;

  static constexpr int64_t defaultPort = 47318;

  std::string token;
  int64_t port = defaultPort;  // as read; may be outside the range of TCP ports
  std::string endpoint;

  // Reads the settings from the arguments (without the program's name) and the environment.
  // Throws BridgeSetupError when the token is missing or unusable.
  static BridgeSettings read(const std::vector<std::string>& arguments, const Environment& environment);

  // The argument after the first occurrence of name; none when name is absent or last.
  static std::optional<std::string> option(const std::vector<std::string>& arguments, const std::string& name);

  // A decimal integer that fits 64 bits, with an optional sign and nothing else.
  static std::optional<int64_t> readPort(const std::string& text);

  // The endpoint URL for a port; a port no URL can carry falls back to the default.
  static std::string endpointFor(int64_t port);
};

}  // namespace tesselwick
