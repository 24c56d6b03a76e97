// Relays messages to the app's endpoint, all at once, and writes each answer as it completes.
// One thread runs every transfer (libcurl's multi interface) and reads standard input between
// them, so the session id and the output need no lock: answers never interleave.
#pragma once

#include <curl/curl.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "BridgeSettings.h"
#include "LineWriter.h"

namespace tesselwick {

class Relay {
 public:
  // The time one request may take.
  static constexpr long requestTimeoutSeconds = 60;

  Relay(const BridgeSettings& settings, LineWriter& output);
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // Starts relaying one message; reading goes on without waiting for its answer.
  void relay(std::string message);

  // Moves every transfer on and handles the finished ones.
  void perform();

  // Waits until a transfer needs attention or, when watchedFD is not -1, that descriptor
  // can be read. Returns true when watchedFD is ready (or has failed).
  bool wait(int watchedFD);

  bool idle() const { return transfers_.empty(); }

 private:
  struct Transfer;

  std::unique_ptr<Transfer> makeTransfer(std::string message);
  void finish(Transfer& transfer, CURLcode result);
  void keepSessionID(Transfer& transfer);
  void write(const std::string& bytes);
  void fail(const std::optional<std::string>& id, const std::string& message);

  std::string token_;
  std::string endpoint_;
  LineWriter& output_;
  std::optional<std::string> sessionID_;
  CURLM* multi_;
  std::map<CURL*, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace tesselwick
