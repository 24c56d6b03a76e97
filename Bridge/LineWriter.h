// Writes answers to a file descriptor, each whole and each as exactly one line.
#pragma once

#include <string>
#include <string_view>

namespace tesselwick {

class LineWriter {
 public:
  explicit LineWriter(int fd) : fd_(fd) {}

  // Writes the bytes and a line feed. Line breaks inside the bytes become spaces: in JSON
  // they can only be whitespace between tokens, so the answer means the same on one line.
  // Returns false when the descriptor fails; the rest of that answer is then dropped.
  bool writeLine(std::string_view bytes);

  static std::string asOneLine(std::string_view bytes);

 private:
  bool writeAll(std::string_view bytes);
  bool waitUntilWritable();

  int fd_;
};

}  // namespace tesselwick
