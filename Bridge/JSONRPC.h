// The little JSON-RPC the bridge needs: a message's id, and its own error answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tesselwick::JSONRPC {

// The error code of every answer the bridge builds itself.
inline constexpr int bridgeErrorCode = -32000;

// What the bridge reads from a message before relaying it.
struct MessageHead {
  std::optional<std::string> id;  // as answerableID gives it
  bool callsATool = false;        // a tools/call, alone or in a batch: it may wait for the user
};

MessageHead readHead(std::string_view message);

// The id of a single message as compact JSON, when the message is an object with an id
// that is not null; none for a batch, a notification, a null id or an unreadable line.
// Those are the messages that may be answered with an error.
std::optional<std::string> answerableID(std::string_view message);

// {"jsonrpc":"2.0","id":<id>,"error":{"code":-32000,"message":<message>}} on one line;
// none when it can't be serialized.
std::optional<std::string> errorAnswer(const std::string& idJSON, const std::string& message);

}  // namespace tesselwick::JSONRPC
