/*
 * Parses a message just far enough to learn its id and whether it calls a tool, and builds error
 * answers around such an id. Ids travel as JSON text between the two.
 */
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
  // Dumping keeps the type: the string "7" keeps its quotes and the number 7 has none, so the
  // answer echoes the id exactly.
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

}  // namespace

MessageHead readHead(std::string_view message) {
  // A discarded value is neither object nor array, so it yields no id and no tool call.
  const auto parsed = json::parse(message, nullptr, /*allow_exceptions=*/false);  // discarded on failure
  return {idOf(parsed), holdsToolCall(parsed)};
}

std::optional<std::string> answerableID(std::string_view message) { return readHead(message).id; }

std::optional<std::string> errorAnswer(const std::string& idJSON, const std::string& message) {
  try {
    json answer = {
        {"jsonrpc", "2.0"},
        {"id", json::parse(idJSON)},
        {"error", {{"code", bridgeErrorCode}, {"message", message}}},
    };
    return answer.dump();
  } catch (const json::exception&) {
    // Reached when the id isn't valid JSON or the message isn't valid UTF-8, which dump refuses.
    return std::nullopt;
  }
}

}  // namespace tesselwick::JSONRPC
