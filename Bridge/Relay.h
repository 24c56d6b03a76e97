// Relays messages to the app's endpoint, all at once, and writes each answer as it completes.
// One thread runs every transfer (libcurl's multi interface) and reads standard input between
// them, so the session id and the output need no lock: answers never interleave.
#pragma once

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BridgeSettings.h"
#include "LineWriter.h"

namespace tesselwick {

class Relay {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // How long a message may wait for its answer. A tool call may ask the user first, and the
  // longest question (the conversion consent) waits 240 s; clients are set up with 300 s.
  static constexpr std::chrono::seconds toolCallWait{300};
  static constexpr std::chrono::seconds messageWait{60};
  // The pauses before sending again a message the app was too busy to take.
  static constexpr std::array<std::chrono::milliseconds, 3> busyRetryPauses{
      std::chrono::milliseconds(100), std::chrono::milliseconds(200), std::chrono::milliseconds(400)};
  // A busy answer's Retry-After lengthens the pause, up to this.
  static constexpr std::chrono::seconds longestRetryAfter{5};

  Relay(const BridgeSettings& settings, LineWriter& output, Clock clock = std::chrono::steady_clock::now);
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // Starts relaying one message; reading goes on without waiting for its answer.
  void relay(std::string message);

  // Answers a line too long for the app at once, as the app would, without sending it: with
  // its id as compact JSON ("null" when it can't be read); nothing for none.
  void refuseOverLong(const std::optional<std::string>& id);

  // Moves every transfer on, handles the finished ones, sends again those due and gives up
  // on those past their wait.
  void perform();

  // Waits until a transfer needs attention or, when watchedFD is not -1, that descriptor
  // can be read. Returns true when watchedFD is ready (or has failed).
  bool wait(int watchedFD);

  bool idle() const { return sending_.empty() && pausing_.empty(); }

 private:
  struct Transfer;
  using TransferPointer = std::unique_ptr<Transfer>;

  void send(TransferPointer transfer);
  bool startAttempt(Transfer& transfer);
  void finishDone();
  void finish(TransferPointer transfer, CURLcode result);
  void retryOrReportBusy(TransferPointer transfer, std::chrono::milliseconds retryAfter);
  void sendDuePauses();
  void giveUpOverdue();
  std::chrono::steady_clock::time_point nextDue() const;
  void keepSessionID(Transfer& transfer);
  void write(const std::string& bytes);
  void fail(const std::optional<std::string>& id, const std::string& message);

  std::string token_;
  std::string endpoint_;
  LineWriter& output_;
  Clock clock_;
  std::optional<std::string> sessionID_;
  CURLM* multi_;
  std::map<CURL*, TransferPointer> sending_;
  std::vector<TransferPointer> pausing_;  // busy answers, waiting to be sent again
};

}  // namespace tesselwick
