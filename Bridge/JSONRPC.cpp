#include "JSONRPC.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace tesselwick::JSONRPC {

namespace {

using json = nlohmann::json;

constexpr const char* toolCallMethod = "tools/call";

std::optional<std::string> idOf(const json& message) {
  if (!message.is_object()) return std::nullopt;
  const auto id = message.find("id");
  if (id == message.end() || id->is_null()) return std::nullopt;
  return id->dump();
}

bool isToolCall(const json& message) {
  if (!message.is_object()) return false;
  const auto method = message.find("method");
  return method != message.end() && *method == toolCallMethod;
}

bool holdsToolCall(const json& message) {
  if (!message.is_array()) return isToolCall(message);
  return std::any_of(message.begin(), message.end(), isToolCall);
}

// Follows the parse of a line's start only as far as the top-level "id" member. A number is
// taken once the next member or the object's end shows that the cut did not shorten it.
class LeadingIDReader : public nlohmann::json_sax<json> {
 public:
  std::optional<std::string> id;

  bool null() override { return value(json()); }
  bool boolean(bool flag) override { return value(flag); }
  bool number_integer(number_integer_t number) override { return value(number); }
  bool number_unsigned(number_unsigned_t number) override { return value(number); }
  bool number_float(number_float_t number, const string_t&) override { return value(number); }
  bool string(string_t& text) override { return value(text); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return enter(true); }
  bool start_array(std::size_t) override { return enter(false); }
  bool end_object() override { return leave(); }
  bool end_array() override { return leave(); }
  bool key(string_t& name) override {
    if (depth_ != 1) return true;
    if (read_) return confirm();
    expectingID_ = name == "id";
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool value(json scalar) {
    if (depth_ != 1 || !expectingID_) return true;
    if (scalar.is_null()) return false;
    read_ = std::move(scalar);
    expectingID_ = false;
    return read_->is_number() || confirm();
  }
  bool enter(bool object) {
    // Only an object can be answered; a structured id is left unread.
    if (depth_ == 0 ? !object : (depth_ == 1 && expectingID_)) return false;
    ++depth_;
    return true;
  }
  bool leave() {
    if (depth_-- == 1 && read_) return confirm();
    return true;
  }
  bool confirm() {
    id = read_->dump();
    return false;
  }

  int depth_ = 0;
  bool expectingID_ = false;
  std::optional<json> read_;
};

}  // namespace

MessageHead readHead(std::string_view message) {
  const auto parsed = json::parse(message, nullptr, /*allow_exceptions=*/false);  // discarded on failure
  return {idOf(parsed), holdsToolCall(parsed)};
}

std::optional<std::string> answerableID(std::string_view message) { return readHead(message).id; }

std::optional<std::string> leadingID(std::string_view start) {
  LeadingIDReader reader;
  json::sax_parse(start, &reader);
  return reader.id;
}

std::optional<std::string> errorAnswer(const std::string& idJSON, const std::string& message) {
  try {
    json answer = {
        {"jsonrpc", "2.0"},
        {"id", json::parse(idJSON)},
        {"error", {{"code", bridgeErrorCode}, {"message", message}}},
    };
    return answer.dump();
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

}  // namespace tesselwick::JSONRPC
