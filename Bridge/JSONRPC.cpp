#include "JSONRPC.h"

#include <nlohmann/json.hpp>

namespace tesselwick::JSONRPC {

std::optional<std::string> answerableID(std::string_view message) {
  const auto parsed = nlohmann::json::parse(message, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return std::nullopt;  // also a parse failure (discarded)
  const auto id = parsed.find("id");
  if (id == parsed.end() || id->is_null()) return std::nullopt;
  return id->dump();
}

std::optional<std::string> errorAnswer(const std::string& idJSON, const std::string& message) {
  try {
    nlohmann::json answer = {
        {"jsonrpc", "2.0"},
        {"id", nlohmann::json::parse(idJSON)},
        {"error", {{"code", bridgeErrorCode}, {"message", message}}},
    };
    return answer.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace tesselwick::JSONRPC
