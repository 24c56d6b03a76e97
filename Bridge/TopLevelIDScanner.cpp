/*
 * Finds the top-level "id" of a JSON object one byte at a time, so a message may be split anywhere
 * between calls. Two states steer step(): token_ tells whether a byte falls inside a string,
 * escape or scalar, and expect_ what may come between tokens, with open_ holding the nesting. Only
 * bytes of a top-level key or of the id's value are kept. The first verdict is final, and end()
 * must follow the last byte to settle one still open.
 */
#include "TopLevelIDScanner.h"

#include <nlohmann/json.hpp>

namespace tesselwick {

namespace {

using json = nlohmann::json;

// "id" written with every letter escaped takes 12 bytes; a longer key is another one.
constexpr size_t longestIDKey = 12;
// An id is a short text or number; a longer one is not kept.
constexpr size_t longestID = 64 * 1024;

// JSON's four whitespace bytes; std::isspace would also let form feeds and vertical tabs through.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isScalarByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' ||
         c == '.';
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

void TopLevelIDScanner::feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (verdict_ != Verdict::undecided) return;
    step(c);
  }
}

// A scalar still open here counts as cut: {"id":12 ends unreadable, since 12 may be the start of
// 123.
void TopLevelIDScanner::end() {
  if (verdict_ != Verdict::undecided) return;
  // Only spaces: no message at all.
  decide(!seenValue_ ? Verdict::notification : Verdict::unreadable);
}

void TopLevelIDScanner::step(char c) {
  switch (token_) {
    case Token::string:
      if (c == '"') return endString();
      // Where char is signed, bytes of UTF-8 text from 0x80 up would be negative without the cast
      // and be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return decide(Verdict::unreadable);
      if (c == '\\') token_ = Token::escape;
      return capture(c);
    case Token::escape:
      if (c == 'u') {
        token_ = Token::unicode;
        unicodeDigits_ = 0;
      } else if (std::string_view("\"\\/bfnrt").find(c) != std::string_view::npos) {
        token_ = Token::string;
      } else {
        return decide(Verdict::unreadable);
      }
      return capture(c);
    case Token::unicode:
      if (!isHexDigit(c)) return decide(Verdict::unreadable);
      if (++unicodeDigits_ == 4) token_ = Token::string;
      return capture(c);
    case Token::scalar:
      if (isScalarByte(c)) return capture(c);
      // The byte that ends a scalar must still be read as punctuation: in {"a":5} the } ends the
      // 5, then goes on to close the object.
      endScalar();
      if (verdict_ != Verdict::undecided) return;
      break;
    case Token::none:
      break;
  }
  if (isSpace(c)) return;
  switch (expect_) {
    case Expect::nothing:
      return decide(Verdict::unreadable);
    case Expect::firstValueOrEnd:
      if (c == ']') return close(c);
      return startValue(c);
    case Expect::value:
      return startValue(c);
    case Expect::firstKeyOrEnd:
      if (c == '}') return close(c);
      [[fallthrough]];
    case Expect::key:
      if (c != '"') return decide(Verdict::unreadable);
      token_ = Token::string;
      tokenIsKey_ = true;
      key_.clear();
      keyTooLong_ = false;
      return;
    case Expect::colon:
      if (c != ':') return decide(Verdict::unreadable);
      expect_ = Expect::value;
      atIDValue_ = keyIsID_;
      return;
    case Expect::commaOrEnd:
      if (c == '}' || c == ']') return close(c);
      if (c != ',') return decide(Verdict::unreadable);
      // Expecting a key, not firstKeyOrEnd, makes a trailing comma as in {"a":1,} unreadable.
      expect_ = open_.back() == '{' ? Expect::key : Expect::value;
      return;
  }
}

void TopLevelIDScanner::startValue(char c) {
  if (open_.empty()) {
    seenValue_ = true;
    // Only a single object can carry an id; a batch or a bare value is answered with none.
    if (c != '{') return decide(Verdict::unreadable);
  }
  if (c == '{' || c == '[') {
    // Refusing a container here also keeps keyIsID_ false inside nested values, where endString()
    // leaves it alone, so the inner id of {"a":{"id":1}} is passed over.
    if (atIDValue_) return decide(Verdict::unreadable);
    open_.push_back(c);
    expect_ = c == '{' ? Expect::firstKeyOrEnd : Expect::firstValueOrEnd;
    return;
  }
  if (c == '"') {
    token_ = Token::string;
    tokenIsKey_ = false;
  } else if (c == '-' || (c >= '0' && c <= '9') || c == 't' || c == 'f' || c == 'n') {
    token_ = Token::scalar;
  } else {
    return decide(Verdict::unreadable);
  }
  // For a string this keeps the opening quote, so idValue_ is whole JSON once endString() adds the
  // closing one.
  capture(c);
}

void TopLevelIDScanner::capture(char c) {
  if (verdict_ != Verdict::undecided) return;
  if (tokenIsKey_ && token_ != Token::scalar) {
    if (open_.size() != 1) return;
    // Twelve bytes fit and a thirteenth sets the flag, so a long key never grows key_ further.
    if (key_.size() == longestIDKey) keyTooLong_ = true;
    if (!keyTooLong_) key_ += c;
    return;
  }
  if (!atIDValue_) return;
  if (idValue_.size() == longestID) return decide(Verdict::unreadable);
  idValue_ += c;
}

void TopLevelIDScanner::endString() {
  token_ = Token::none;
  if (tokenIsKey_) {
    tokenIsKey_ = false;
    if (open_.size() == 1) {
      const auto name = json::parse("\"" + key_ + "\"", nullptr, /*allow_exceptions=*/false);
      keyIsID_ = !keyTooLong_ && name.is_string() && name == "id" && idValue_.empty();
    }
    expect_ = Expect::colon;
    return;
  }
  if (atIDValue_) {
    idValue_ += '"';
    return endScalar();
  }
  valueDone();
}

// Also ends the id's string: a scalar ends at the byte after it, which shows it was not cut.
void TopLevelIDScanner::endScalar() {
  token_ = Token::none;
  if (atIDValue_) {
    const auto id = json::parse(idValue_, nullptr, /*allow_exceptions=*/false);
    if (id.is_discarded()) return decide(Verdict::unreadable);
    // Invalid UTF-8, on which dump() would throw, has already failed to parse.
    id_ = id.dump();
    return decide(Verdict::id);
  }
  valueDone();
}

void TopLevelIDScanner::valueDone() {
  atIDValue_ = false;
  expect_ = open_.empty() ? Expect::nothing : Expect::commaOrEnd;
}

void TopLevelIDScanner::close(char c) {
  if (open_.back() != (c == '}' ? '{' : '[')) return decide(Verdict::unreadable);
  open_.pop_back();
  // The top-level object ended without an id.
  if (open_.empty()) return decide(Verdict::notification);
  // A closed container is itself a finished value of the one around it.
  valueDone();
}

}  // namespace tesselwick
