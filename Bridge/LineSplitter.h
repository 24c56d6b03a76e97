// Cuts bytes read from standard input into lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tesselwick {

class LineSplitter {
 public:
  void append(std::string_view bytes);

  // The next whole line without its line feed or carriage return and line feed.
  std::optional<std::string> nextLine();

  // At end of input: the last line when it has no line feed.
  std::optional<std::string> finalLine();

  // A line that holds only spaces and tabs is not a message.
  static bool isBlank(std::string_view line);

 private:
  std::string pending_;
  size_t start_ = 0;         // bytes before this offset were handed out already
  size_t searchedUpTo_ = 0;  // no line feed before this offset, so a long line is scanned once
};

}  // namespace tesselwick
