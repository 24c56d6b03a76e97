// Cuts bytes read from standard input into lines, holding no more of a line than a message
// may take.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tesselwick {

class LineSplitter {
 public:
  // The app's body limit: a longer message could only be refused.
  static constexpr size_t maxMessageBytes = 4 * 1024 * 1024;

  struct Line {
    std::string text;       // without its line feed or carriage return and line feed
    bool overLong = false;  // longer than the limit: text is only its start, the rest is skipped
  };

  explicit LineSplitter(size_t maxLineBytes = maxMessageBytes) : maxLineBytes_(maxLineBytes) {}

  void append(std::string_view bytes);

  // The next whole line; an over-long line as soon as it has passed the limit.
  std::optional<Line> nextLine();

  // At end of input: the last line when it has no line feed.
  std::optional<Line> finalLine();

  // A line that holds only spaces and tabs is not a message.
  static bool isBlank(std::string_view line);

 private:
  std::optional<Line> cutPendingLine();
  Line limited(std::string text) const;
  void clear();

  size_t maxLineBytes_;
  std::string pending_;
  size_t start_ = 0;         // bytes before this offset were handed out already
  size_t searchedUpTo_ = 0;  // no line feed before this offset, so a long line is scanned once
  bool skipping_ = false;    // the rest of an over-long line is dropped as it arrives
};

}  // namespace tesselwick
