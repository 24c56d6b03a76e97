/*
 * Turns the command line and the environment into the token, port and endpoint the bridge runs
 * with. For both token and port, the option is looked up first and the variable second. An
 * unreadable port quietly becomes the default, while an empty token or one with a line break
 * throws.
 */
#include "BridgeSettings.h"

#include <charconv>

#include "BridgeSetupError.h"
#include "BridgeTexts.h"

namespace tesselwick {

namespace {

std::optional<std::string> lookup(const BridgeSettings::Environment& environment, const std::string& name) {
  auto found = environment.find(name);
  if (found == environment.end()) return std::nullopt;
  return found->second;
}

// An option that is present wins even with an empty value; only an absent one, or one with nothing
// after it, falls through to the variable.
std::string optionOrEnvironment(const std::vector<std::string>& arguments,
                                const BridgeSettings::Environment& environment, const std::string& optionName,
                                const std::string& variableName) {
  if (auto value = BridgeSettings::option(arguments, optionName)) return *value;
  return lookup(environment, variableName).value_or("");
}

}  // namespace

std::optional<std::string> BridgeSettings::option(const std::vector<std::string>& arguments,
                                                  const std::string& name) {
  for (size_t index = 0; index < arguments.size(); ++index) {
    if (arguments[index] != name) continue;
    // The next argument is taken as it stands, even if it looks like an option itself.
    if (index + 1 < arguments.size()) return arguments[index + 1];
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<int64_t> BridgeSettings::readPort(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  bool negative = false;
  if (begin != end && (*begin == '+' || *begin == '-')) {
    negative = *begin == '-';
    ++begin;
  }
  // from_chars takes no sign of its own here, so "+-1" and "--1" stay unreadable.
  if (begin == end || *begin < '0' || *begin > '9') return std::nullopt;
  uint64_t magnitude = 0;
  auto [stop, error] = std::from_chars(begin, end, magnitude);
  // Stopping early means trailing characters, so "80x" is refused rather than read as 80.
  if (error != std::errc() || stop != end) return std::nullopt;
  constexpr uint64_t largest = static_cast<uint64_t>(INT64_MAX);
  if (!negative) {
    if (magnitude > largest) return std::nullopt;
    return static_cast<int64_t>(magnitude);
  }
  // The negative range reaches one further than the positive. That last magnitude is returned
  // directly, since it doesn't fit int64_t before negation.
  if (magnitude > largest + 1) return std::nullopt;
  if (magnitude == largest + 1) return INT64_MIN;
  return -static_cast<int64_t>(magnitude);
}

std::string BridgeSettings::endpointFor(int64_t port) {
  // Port 70000, for example, yields a URL with 47318, while the port field still says 70000.
  const bool formsURL = port >= 1 && port <= 65535;
  return "http://127.0.0.1:" + std::to_string(formsURL ? port : defaultPort) + "/mcp";
}

BridgeSettings BridgeSettings::read(const std::vector<std::string>& arguments, const Environment& environment) {
  BridgeSettings settings;
  settings.token = optionOrEnvironment(arguments, environment, "--token", "TESSELWICK_TOKEN");
  const auto portText = optionOrEnvironment(arguments, environment, "--port", "TESSELWICK_PORT");
  // With neither option nor variable the text is empty, which readPort refuses, so the default
  // applies.
  settings.port = readPort(portText).value_or(defaultPort);
  settings.endpoint = endpointFor(settings.port);
  if (settings.token.empty()) throw BridgeSetupError(BridgeTexts::missingToken);
  if (settings.token.find_first_of("\r\n") != std::string::npos) {
    throw BridgeSetupError(BridgeTexts::tokenWithLineBreak);
  }
  return settings;
}

}  // namespace tesselwick
