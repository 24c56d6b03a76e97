/*
 * Posts messages to the app's endpoint over libcurl's multi interface and writes the answers as
 * lines, in the order they finish. A transfer is owned by sending_ while its request runs and by
 * pausing_ while it waits to be resent after a 503; it leaves both once it is answered or given
 * up. The caller alternates perform, which moves everything forward, with wait, which sleeps until
 * there is something to do. The latest session id the app sent goes out with later requests.
 */
#include "Relay.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "BridgeTexts.h"
#include "JSONRPC.h"

namespace tesselwick {

using TimePoint = std::chrono::steady_clock::time_point;

// One message on its way, kept across its attempts. libcurl holds plain pointers to the message,
// the headers and the answer, so the transfer stays at one heap address and these must outlive the
// handle.
struct Relay::Transfer {
  std::string message;
  std::optional<std::string> id;
  TimePoint deadline;
  TimePoint resendAt;
  size_t busyAnswers = 0;
  // The attempt under way.
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string answer;

  // Only once the handle has left the multi handle.
  void endAttempt() {
    curl_slist_free_all(headers);
    headers = nullptr;
    if (easy) curl_easy_cleanup(easy);
    easy = nullptr;
    // Otherwise the body of a 503 would stand in front of the next attempt's answer.
    answer.clear();
  }
  ~Transfer() { endAttempt(); }
};

namespace {

constexpr const char* sessionHeader = "Mcp-Session-Id";
constexpr long busyStatus = 503;
constexpr long tooLargeStatus = 413;

// libcurl's write callback: returning anything but the full byte count would abort the transfer.
size_t appendAnswer(char* bytes, size_t size, size_t count, void* answer) {
  static_cast<std::string*>(answer)->append(bytes, size * count);
  return size * count;
}

curl_slist* requestHeaders(const std::string& token, const std::optional<std::string>& sessionID) {
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Content-Type: application/json");
  headers = curl_slist_append(headers, "Accept: application/json, text/event-stream");
  headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
  if (sessionID) {
    // libcurl drops a header written "Name:" with no value; "Name;" sends it empty.
    const auto line = sessionID->empty() ? std::string(sessionHeader) + ";"
                                         : std::string(sessionHeader) + ": " + *sessionID;
    headers = curl_slist_append(headers, line.c_str());
  }
  // The endpoint answers at once; libcurl would otherwise wait for "100 Continue" on large bodies.
  headers = curl_slist_append(headers, "Expect:");
  return headers;
}

// The whole seconds of a Retry-After, up to the longest pause taken; zero
// when absent or a date.
std::chrono::milliseconds retryAfter(CURL* easy) {
  curl_header* header = nullptr;
  if (curl_easy_header(easy, "Retry-After", 0, CURLH_HEADER, -1, &header) != CURLHE_OK) return {};
  const std::string_view value = header->value;
  long long seconds = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  if (error != std::errc() || end != value.data() + value.size() || seconds < 0) return {};
  // Seconds are capped before they become milliseconds, so a huge value can't overflow the
  // conversion; the relay's own limit then applies.
  return std::min<std::chrono::milliseconds>(std::chrono::seconds(std::min<long long>(seconds, 3600)),
                                             Relay::longestRetryAfter);
}

std::string unexpectedStatus(long status) {
  return BridgeTexts::unexpectedStatusPrefix + std::to_string(status) + BridgeTexts::unexpectedStatusSuffix;
}

// Moves the transfers that match out of the list, keeping the order of the rest.
template <typename Transfers, typename Predicate>
Transfers takeIf(Transfers& transfers, Predicate matches) {
  // The test is negated, so those that stay come first and the matches form the tail that is moved
  // out.
  auto taken = std::stable_partition(transfers.begin(), transfers.end(),
                                     [&](const auto& transfer) { return !matches(*transfer); });
  Transfers result(std::make_move_iterator(taken), std::make_move_iterator(transfers.end()));
  transfers.erase(taken, transfers.end());
  return result;
}

}  // namespace

Relay::Relay(const BridgeSettings& settings, LineWriter& output, Clock clock)
    : token_(settings.token),
      endpoint_(settings.endpoint),
      output_(output),
      clock_(std::move(clock)),
      multi_(curl_multi_init()) {}

Relay::~Relay() {
  // Handles must leave the multi handle before clear destroys the transfers, whose destructor
  // cleans them up.
  for (auto& [easy, transfer] : sending_) curl_multi_remove_handle(multi_, easy);
  sending_.clear();
  pausing_.clear();
  curl_multi_cleanup(multi_);
}

void Relay::relay(std::string message) {
  auto transfer = std::make_unique<Transfer>();
  // The head is read before the message is moved away below.
  const auto head = JSONRPC::readHead(message);
  transfer->id = head.id;
  // Set once for all attempts, so retries and pauses don't extend it. A tool call gets its own
  // wait.
  transfer->deadline = clock_() + (head.callsATool ? toolCallWait : messageWait);
  transfer->message = std::move(message);
  send(std::move(transfer));
}

// Reports the same HTTP 413 text the app's refusal would give, without sending anything. A line
// without an id gets no answer.
void Relay::refuseOverLong(const std::optional<std::string>& id) {
  if (!id) return;
  if (auto answer = JSONRPC::errorAnswer(*id, unexpectedStatus(tooLargeStatus))) write(*answer);
}

void Relay::send(TransferPointer transfer) {
  if (!startAttempt(*transfer)) {
    // The transfer is still owned here, so returning frees whatever the failed attempt had set up.
    fail(transfer->id, BridgeTexts::notReachable);
    return;
  }
  // The key is read out before the move empties the pointer.
  CURL* easy = transfer->easy;
  sending_.emplace(easy, std::move(transfer));
}

bool Relay::startAttempt(Transfer& transfer) {
  transfer.easy = curl_easy_init();
  if (!transfer.easy) return false;
  CURL* easy = transfer.easy;
  // Built anew for each attempt, so a resend carries the session id known by then.
  transfer.headers = requestHeaders(token_, sessionID_);
  curl_easy_setopt(easy, CURLOPT_URL, endpoint_.c_str());
  curl_easy_setopt(easy, CURLOPT_POST, 1L);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.message.data());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.message.size()));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  // The token goes to the loopback endpoint only: never through a proxy from the environment.
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  // Each attempt opens its own connection and closes it afterwards, so none depends on one the app
  // may have dropped meanwhile.
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendAnswer);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer.answer);
  return curl_multi_add_handle(multi_, easy) == CURLM_OK;
}

// The order matters: answers that have arrived count before deadlines are checked, and overdue
// pauses are dropped before the due ones are resent.
void Relay::perform() {
  int running = 0;
  curl_multi_perform(multi_, &running);
  finishDone();
  giveUpOverdue();
  sendDuePauses();
}

// Sleeps until a transfer has activity, the watched descriptor has input or the next due time
// comes, one second at most. Returns whether the descriptor had an event; a negative one is not
// watched.
bool Relay::wait(int watchedFD) {
  curl_waitfd watched{watchedFD, CURL_WAIT_POLLIN, 0};
  const unsigned count = watchedFD >= 0 ? 1 : 0;
  // Rounding up avoids waking just before the due time and spinning: 2.3 ms left becomes a wait of
  // 3. With nothing pending the due time is the largest there is, which the clamp turns into 1000;
  // one already past becomes 0.
  const auto untilDue = std::chrono::ceil<std::chrono::milliseconds>(nextDue() - clock_());
  const auto timeout = std::clamp<int64_t>(untilDue.count(), 0, 1000);
  curl_multi_poll(multi_, count ? &watched : nullptr, count, static_cast<int>(timeout), nullptr);
  return count && watched.revents != 0;
}

void Relay::finishDone() {
  int queued = 0;
  while (CURLMsg* done = curl_multi_info_read(multi_, &queued)) {
    if (done->msg != CURLMSG_DONE) continue;
    auto found = sending_.find(done->easy_handle);
    if (found == sending_.end()) continue;
    // Copied first, because the message libcurl returned is no longer valid once its handle is
    // removed.
    const CURLcode result = done->data.result;
    curl_multi_remove_handle(multi_, found->first);
    auto transfer = std::move(found->second);
    sending_.erase(found);
    finish(std::move(transfer), result);
  }
}

// Settles one finished attempt: it is resent later, answered, failed or dropped in silence. The
// transfer is freed on return unless it went to pausing_.
void Relay::finish(TransferPointer transfer, CURLcode result) {
  long status = 0;
  curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
  if (result == CURLE_OK) keepSessionID(*transfer);
  // A busy app may close the connection before it reads the request; its 503 counts all the same.
  if (status == busyStatus) {
    // Read now, since the header belongs to the easy handle, which the retry frees.
    const auto pause = retryAfter(transfer->easy);
    retryOrReportBusy(std::move(transfer), pause);
    return;
  }
  if (result != CURLE_OK) {
    fail(transfer->id, result == CURLE_OPERATION_TIMEDOUT ? BridgeTexts::timedOut : BridgeTexts::notReachable);
  } else if (status == 200) {
    // An empty body would otherwise put out a blank line.
    if (!transfer->answer.empty()) write(transfer->answer);
  } else if (status == 202) {
    // Nothing is due for a notification or a response.
  } else if (status == 401) {
    fail(transfer->id, BridgeTexts::tokenRefused);
  } else {
    fail(transfer->id, unexpectedStatus(status));
  }
}

void Relay::retryOrReportBusy(TransferPointer transfer, std::chrono::milliseconds retryAfter) {
  // Each pause is used once. With two pauses, say, the first two 503s lead to a resend and the
  // third is reported.
  if (transfer->busyAnswers == busyRetryPauses.size()) {
    fail(transfer->id, BridgeTexts::busy);
    return;
  }
  // The app may lengthen the pause but not shorten it: a planned 1 s with a Retry-After of 3 waits
  // 3 s. Only the deadline can end it sooner.
  transfer->resendAt = clock_() + std::max(busyRetryPauses[transfer->busyAnswers++], retryAfter);
  transfer->endAttempt();
  pausing_.push_back(std::move(transfer));
}

void Relay::sendDuePauses() {
  const auto now = clock_();
  // The due ones are taken out of the list first, and send puts them in sending_ or fails them, so
  // the list doesn't change during the loop.
  for (auto& transfer : takeIf(pausing_, [&](const Transfer& paused) { return paused.resendAt <= now; })) {
    send(std::move(transfer));
  }
}

void Relay::giveUpOverdue() {
  const auto now = clock_();
  const auto overdue = [&](const Transfer& transfer) { return transfer.deadline <= now; };
  for (auto found = sending_.begin(); found != sending_.end();) {
    if (!overdue(*found->second)) {
      ++found;
      continue;
    }
    // Removed before the erase, which destroys the transfer and with it the handle.
    curl_multi_remove_handle(multi_, found->first);
    fail(found->second->id, BridgeTexts::timedOut);
    found = sending_.erase(found);
  }
  for (const auto& transfer : takeIf(pausing_, overdue)) fail(transfer->id, BridgeTexts::timedOut);
}

// The earliest moment at which a transfer must be resent or given up; the largest time point when
// there is none.
TimePoint Relay::nextDue() const {
  auto due = TimePoint::max();
  for (const auto& [easy, transfer] : sending_) due = std::min(due, transfer->deadline);
  for (const auto& transfer : pausing_) due = std::min({due, transfer->resendAt, transfer->deadline});
  return due;
}

void Relay::keepSessionID(Transfer& transfer) {
  curl_header* header = nullptr;
  if (curl_easy_header(transfer.easy, sessionHeader, 0, CURLH_HEADER, -1, &header) == CURLHE_OK) {
    // Copied into a string of its own, as the header's memory goes with the handle. An answer
    // without the header leaves the earlier id in place.
    sessionID_ = header->value;
  }
}

void Relay::write(const std::string& bytes) { output_.writeLine(bytes); }

void Relay::fail(const std::optional<std::string>& id, const std::string& message) {
  // A message without an answerable id fails silently, as JSON-RPC allows no answer to a
  // notification.
  if (!id) return;
  if (auto answer = JSONRPC::errorAnswer(*id, message)) write(*answer);
}

}  // namespace tesselwick
