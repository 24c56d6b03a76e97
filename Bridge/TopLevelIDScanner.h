// Reads a message's top-level "id" from its bytes as they arrive, keeping only the id itself:
// a line too long to relay is answered with its id wherever in the line the id stands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tesselwick {

class TopLevelIDScanner {
 public:
  enum class Verdict {
    undecided,
    id,            // the top-level object's "id", once its value and what follows it were read
    notification,  // a whole object without "id": nothing may answer it
    unreadable,    // not JSON, not an object, or an id that is no scalar: answered with a null id
  };

  // Takes the next bytes of the message; once decided, later bytes are not looked at.
  void feed(std::string_view bytes);
  // The message has ended: a verdict still open is decided now.
  void end();

  Verdict verdict() const { return verdict_; }
  // The id as compact JSON, for Verdict::id.
  const std::string& id() const { return id_; }

 private:
  enum class Expect { value, firstKeyOrEnd, key, colon, commaOrEnd, firstValueOrEnd, nothing };
  enum class Token { none, string, escape, unicode, scalar };

  void step(char c);
  void startValue(char c);
  void endString();
  void endScalar();
  void valueDone();
  void close(char c);
  void capture(char c);
  void decide(Verdict verdict) { verdict_ = verdict; }

  Verdict verdict_ = Verdict::undecided;
  std::string id_;
  std::vector<char> open_;  // '{' or '[' of every container entered
  Expect expect_ = Expect::value;
  Token token_ = Token::none;
  int unicodeDigits_ = 0;
  bool tokenIsKey_ = false;
  bool seenValue_ = false;  // the top-level value has begun
  // The current top-level key and the id's value, raw; both kept only while short enough to matter.
  std::string key_;
  bool keyTooLong_ = false;
  bool keyIsID_ = false;
  bool atIDValue_ = false;  // the value being read is the top-level "id"'s
  std::string idValue_;
};

}  // namespace tesselwick
