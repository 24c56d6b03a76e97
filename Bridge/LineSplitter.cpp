#include "LineSplitter.h"

#include <algorithm>

namespace tesselwick {

namespace {

std::string withoutCarriageReturn(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

void LineSplitter::append(std::string_view bytes) {
  // Drop handed-out lines once per read, not once per line.
  pending_.erase(0, start_);
  searchedUpTo_ -= start_;
  start_ = 0;
  pending_.append(bytes);
}

std::optional<std::string> LineSplitter::nextLine() {
  const size_t feed = pending_.find('\n', std::max(start_, searchedUpTo_));
  if (feed == std::string::npos) {
    searchedUpTo_ = pending_.size();
    return std::nullopt;
  }
  std::string line = pending_.substr(start_, feed - start_);
  start_ = feed + 1;
  searchedUpTo_ = start_;
  return withoutCarriageReturn(std::move(line));
}

std::optional<std::string> LineSplitter::finalLine() {
  if (start_ >= pending_.size()) return std::nullopt;
  std::string line = pending_.substr(start_);
  pending_.clear();
  start_ = 0;
  searchedUpTo_ = 0;
  return line;
}

bool LineSplitter::isBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace tesselwick
