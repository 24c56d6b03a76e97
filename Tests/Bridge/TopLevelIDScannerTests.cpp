/*
 * Checks a scanner that looks for the id at the top level of a JSON object while its bytes are
 * still arriving. feed takes the pieces, end says that no more will come, and verdict tells
 * whether the id was found, is absent, can't be read or is still open. Each message is scanned in
 * several piece sizes, with and without end, and the result must not depend on how it was cut.
 */
#include "TopLevelIDScanner.h"

#include <gtest/gtest.h>

namespace tesselwick {
namespace {

using Verdict = TopLevelIDScanner::Verdict;

// Verdict and id together, so one comparison checks both; the stream operator makes a failed one
// readable.
struct Outcome {
  Verdict verdict;
  std::string id;
  friend bool operator==(const Outcome&, const Outcome&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    return out << static_cast<int>(outcome.verdict) << " " << outcome.id;
  }
};

Outcome scan(const std::string& message, size_t piece, bool ended) {
  TopLevelIDScanner scanner;
  for (size_t at = 0; at < message.size(); at += piece) scanner.feed(std::string_view(message).substr(at, piece));
  if (ended) scanner.end();
  // The id is asked for only under the verdict that promises one; otherwise it stays empty, as in
  // the expected outcomes.
  return {scanner.verdict(), scanner.verdict() == Verdict::id ? scanner.id() : ""};
}

// A line's bytes arrive in pieces of any size; the id counts once its value, and what follows
// it, were read, and then nothing later can change it.
TEST(TopLevelIDScannerTest, FindsTheTopLevelIDWhereverItStands) {
  struct Case {
    std::string message;
    Outcome beforeTheEnd;
    Outcome atTheEnd;
  };
  const Outcome open{Verdict::undecided, ""};
  const Outcome unreadable{Verdict::unreadable, ""};
  const Outcome notification{Verdict::notification, ""};
  const Case cases[] = {
      {R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"pad":"xxx)", {Verdict::id, "7"}, {Verdict::id, "7"}},
      {R"(  { "id" : "a\"b" , "params":)", {Verdict::id, R"("a\"b")"}, {Verdict::id, R"("a\"b")"}},
      {R"({"id":-3.5,"pad":)", {Verdict::id, "-3.5"}, {Verdict::id, "-3.5"}},
      {R"({"id":12})", {Verdict::id, "12"}, {Verdict::id, "12"}},
      {R"({"id":12)", open, unreadable},  // the number may go on
      {R"({"id":"abc)", open, unreadable},
      {R"({"method":"m","params":{"id":3,"pad":"}\"{"},"id":"last"})", {Verdict::id, R"("last")"},
       {Verdict::id, R"("last")"}},
      {R"({"\u0069\u0064":5,"x":1})", {Verdict::id, "5"}, {Verdict::id, "5"}},
      {R"({"params":{"id":3},"method":"notifications/x"})", notification, notification},
      {R"({"params":{"id":3,"pad":"xxx)", open, unreadable},
      {R"({"id":null,"pad":"xxx)", {Verdict::id, "null"}, {Verdict::id, "null"}},
      {R"({"id":{"nested":1},"pad":"xxx)", unreadable, unreadable},
      {R"([{"id":1,"pad":"xxx)", unreadable, unreadable},
      {R"(not json {"id":1,)", unreadable, unreadable},
      {R"({"pad":"a)" "\x01" R"(","id":1})", unreadable, unreadable},
      {R"({"pad":[1,2}],"id":1})", unreadable, unreadable},
      {R"({"id":1x,)", unreadable, unreadable},
      {"  \t ", open, notification},
      {"", open, notification},
  };
  for (const auto& c : cases) {
    // Single bytes split every token, threes cut at shifting places, and the last size feeds the
    // message in one go.
    for (const size_t piece : {size_t{1}, size_t{3}, c.message.size() + 1}) {
      SCOPED_TRACE(c.message + " in pieces of " + std::to_string(piece));
      EXPECT_EQ(scan(c.message, piece, false), c.beforeTheEnd);
      EXPECT_EQ(scan(c.message, piece, true), c.atTheEnd);
    }
  }
}

}  // namespace
}  // namespace tesselwick
