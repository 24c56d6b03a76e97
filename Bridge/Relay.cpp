#include "Relay.h"

#include "BridgeTexts.h"
#include "JSONRPC.h"

namespace tesselwick {

struct Relay::Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string message;
  std::optional<std::string> id;
  std::string answer;

  ~Transfer() {
    curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }
};

namespace {

constexpr const char* sessionHeader = "Mcp-Session-Id";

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

std::string unexpectedStatus(long status) {
  return BridgeTexts::unexpectedStatusPrefix + std::to_string(status) + BridgeTexts::unexpectedStatusSuffix;
}

}  // namespace

Relay::Relay(const BridgeSettings& settings, LineWriter& output)
    : token_(settings.token), endpoint_(settings.endpoint), output_(output), multi_(curl_multi_init()) {}

Relay::~Relay() {
  for (auto& [easy, transfer] : transfers_) curl_multi_remove_handle(multi_, easy);
  transfers_.clear();
  curl_multi_cleanup(multi_);
}

void Relay::relay(std::string message) {
  auto transfer = makeTransfer(std::move(message));
  if (!transfer->easy || curl_multi_add_handle(multi_, transfer->easy) != CURLM_OK) {
    fail(transfer->id, BridgeTexts::notReachable);
    return;
  }
  CURL* easy = transfer->easy;
  transfers_.emplace(easy, std::move(transfer));
}

std::unique_ptr<Relay::Transfer> Relay::makeTransfer(std::string message) {
  auto transfer = std::make_unique<Transfer>();
  transfer->id = JSONRPC::answerableID(message);
  transfer->message = std::move(message);
  transfer->easy = curl_easy_init();
  if (!transfer->easy) return transfer;
  CURL* easy = transfer->easy;
  transfer->headers = requestHeaders(token_, sessionID_);
  curl_easy_setopt(easy, CURLOPT_URL, endpoint_.c_str());
  curl_easy_setopt(easy, CURLOPT_POST, 1L);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->message.data());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->message.size()));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, requestTimeoutSeconds);
  // The token goes to the loopback endpoint only: never through a proxy from the environment.
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendAnswer);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->answer);
  return transfer;
}

void Relay::perform() {
  int running = 0;
  curl_multi_perform(multi_, &running);
  int queued = 0;
  while (CURLMsg* done = curl_multi_info_read(multi_, &queued)) {
    if (done->msg != CURLMSG_DONE) continue;
    auto found = transfers_.find(done->easy_handle);
    if (found == transfers_.end()) continue;
    const CURLcode result = done->data.result;
    curl_multi_remove_handle(multi_, found->first);
    auto transfer = std::move(found->second);
    transfers_.erase(found);
    finish(*transfer, result);
  }
}

bool Relay::wait(int watchedFD) {
  curl_waitfd watched{watchedFD, CURL_WAIT_POLLIN, 0};
  const unsigned count = watchedFD >= 0 ? 1 : 0;
  curl_multi_poll(multi_, count ? &watched : nullptr, count, 1000, nullptr);
  return count && watched.revents != 0;
}

void Relay::finish(Transfer& transfer, CURLcode result) {
  if (result != CURLE_OK) {
    fail(transfer.id, BridgeTexts::notReachable);
    return;
  }
  keepSessionID(transfer);
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  if (status == 200) {
    if (!transfer.answer.empty()) write(transfer.answer);
  } else if (status == 202) {
    // Nothing is due for a notification or a response.
  } else if (status == 401) {
    fail(transfer.id, BridgeTexts::tokenRefused);
  } else {
    fail(transfer.id, unexpectedStatus(status));
  }
}

void Relay::keepSessionID(Transfer& transfer) {
  curl_header* header = nullptr;
  if (curl_easy_header(transfer.easy, sessionHeader, 0, CURLH_HEADER, -1, &header) == CURLHE_OK) {
    sessionID_ = header->value;
  }
}

void Relay::write(const std::string& bytes) { output_.writeLine(bytes); }

void Relay::fail(const std::optional<std::string>& id, const std::string& message) {
  if (!id) return;
  if (auto answer = JSONRPC::errorAnswer(*id, message)) write(*answer);
}

}  // namespace tesselwick
