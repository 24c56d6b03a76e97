// A start-up problem that ends the bridge before it reads any input.
#pragma once

#include <stdexcept>
#include <string>

namespace tesselwick {

class BridgeSetupError : public std::runtime_error {
 public:
  // The exit status of a usage error (EX_USAGE).
  static constexpr int exitStatus = 64;

  explicit BridgeSetupError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tesselwick
