/*
 * Checks the JSON-RPC helpers that read a raw message and build an error answer for it.
 * answerableID gives the id to answer under, readHead tells whether a message calls a tool, and
 * errorAnswer puts an id and a text into one line of JSON. Ids travel between them as JSON text,
 * so a string id keeps its quotes.
 */
#include "JSONRPC.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tesselwick {
namespace {

// Returning JSON text keeps an id exact: 18446744073709551615 is not rounded and the escape in
// "a\"b" stays. An id of null counts as none, and so does the id of a message inside a batch.
TEST(JSONRPCTest, OnlySingleMessagesWithAnIdCanBeAnswered) {
  struct Case {
    std::string message;
    std::optional<std::string> id;
  };
  const Case cases[] = {
      {R"({"jsonrpc":"2.0","id":7,"method":"ping"})", "7"},
      {R"(  {"id":"a\"b","method":"ping"}  )", R"("a\"b")"},
      {R"({"id":-3.5})", "-3.5"},
      {R"({"id":18446744073709551615})", "18446744073709551615"},
      {R"({"id":{"nested":[1,2]}})", R"({"nested":[1,2]})"},
      {R"({"id":null,"method":"ping"})", std::nullopt},
      {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", std::nullopt},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", std::nullopt},
      {R"({"id":7)", std::nullopt},
      {R"({"id":7} trailing)", std::nullopt},
      {"not json", std::nullopt},
      {"7", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(JSONRPC::answerableID(c.message), c.id) << c.message;
}

// Only the method of the message itself, or of a direct element of a batch, counts; one inside
// params does not. Truncated JSON gives false.
TEST(JSONRPCTest, ToolCallsAloneOrInABatchAreTheMessagesThatMayAskTheUser) {
  struct Case {
    std::string message;
    bool callsATool;
  };
  const Case cases[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"convert"}})", true},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping"})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/callx"})", false},
      {R"({"jsonrpc":"2.0","id":1,"params":{"method":"tools/call"}})", false},
      {R"([{"jsonrpc":"2.0","method":"ping"},{"jsonrpc":"2.0","id":2,"method":"tools/call"}])", true},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", false},
      {R"({"method":"tools/call")", false},
  };
  for (const auto& c : cases) EXPECT_EQ(JSONRPC::readHead(c.message).callsATool, c.callsATool) << c.message;
}

TEST(JSONRPCTest, ErrorAnswerIsCompactJSONOnOneLine) {
  const std::string message = "Tesselwick couldn’t answer (HTTP 500).\nSecond \"line\"";
  const auto answer = JSONRPC::errorAnswer(R"("req-1")", message);
  ASSERT_TRUE(answer);
  // A raw line break would split the answer in two for a reader that takes one message per line,
  // so the break in the text has to be escaped. Parsing it back shows that the text survives.
  EXPECT_EQ(answer->find('\n'), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(*answer), (nlohmann::json{{"jsonrpc", "2.0"},
                                                            {"id", "req-1"},
                                                            {"error", {{"code", -32000}, {"message", message}}}}));
}

// The byte 0xff never occurs in UTF-8, so the text cannot become valid JSON; the caller gets
// nullopt, not an exception.
TEST(JSONRPCTest, ErrorAnswerThatCannotBeSerializedIsNone) {
  EXPECT_EQ(JSONRPC::errorAnswer("7", "bad \xff byte"), std::nullopt);
}

}  // namespace
}  // namespace tesselwick
