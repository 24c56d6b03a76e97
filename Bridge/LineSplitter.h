// Cuts bytes read from standard input into lines, holding no more of a line than a message
// may take. A longer line is not kept: it is only read for its id, to be refused with it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "TopLevelIDScanner.h"

namespace tesselwick {

class LineSplitter {
 public:
  // The app's body limit: a longer message could only be refused.
  static constexpr size_t maxMessageBytes = 4 * 1024 * 1024;

  struct Line {
    std::string text;       // without its line feed or carriage return and line feed
    bool overLong = false;  // longer than the limit: text is empty, the line was only read for its id
    // For an over-long line: the id to refuse it with as compact JSON, "null" when it can't be
    // read; none for a notification, which nothing may answer.
    std::optional<std::string> refusalID;
  };

  explicit LineSplitter(size_t maxLineBytes = maxMessageBytes) : maxLineBytes_(maxLineBytes) {}

  void append(std::string_view bytes);

  // The next whole line; an over-long line as soon as it has passed the limit and its id is
  // known, at the latest at its end.
  std::optional<Line> nextLine();

  // At end of input: the last line when it has no line feed.
  std::optional<Line> finalLine();

  // A line that holds only spaces and tabs is not a message.
  static bool isBlank(std::string_view line);

 private:
  std::optional<Line> cutPendingLine();
  Line limited(std::string text) const;
  std::optional<Line> overLongLine();
  void skip(std::string_view bytes);
  void clear();

  size_t maxLineBytes_;
  std::string pending_;
  size_t start_ = 0;         // bytes before this offset were handed out already
  size_t searchedUpTo_ = 0;  // no line feed before this offset, so a long line is scanned once
  bool skipping_ = false;    // the rest of an over-long line is only scanned as it arrives
  TopLevelIDScanner scanner_;     // the over-long line's
  bool overLongWaiting_ = false;  // an over-long line is not handed out yet
};

}  // namespace tesselwick
