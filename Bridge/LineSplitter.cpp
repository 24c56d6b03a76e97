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
  if (skipping_) {
    const size_t feed = bytes.find('\n');
    if (feed == std::string_view::npos) return;
    skipping_ = false;
    bytes.remove_prefix(feed + 1);
  }
  // Drop handed-out lines once per read, not once per line.
  pending_.erase(0, start_);
  searchedUpTo_ -= start_;
  start_ = 0;
  pending_.append(bytes);
}

std::optional<LineSplitter::Line> LineSplitter::nextLine() {
  const size_t feed = pending_.find('\n', std::max(start_, searchedUpTo_));
  if (feed == std::string::npos) {
    searchedUpTo_ = pending_.size();
    // One byte more than the limit may still be a carriage return before the line feed.
    if (pending_.size() - start_ > maxLineBytes_ + 1) return cutPendingLine();
    return std::nullopt;
  }
  auto line = limited(withoutCarriageReturn(pending_.substr(start_, feed - start_)));
  start_ = feed + 1;
  searchedUpTo_ = start_;
  return line;
}

std::optional<LineSplitter::Line> LineSplitter::finalLine() {
  if (skipping_ || start_ >= pending_.size()) {
    clear();
    return std::nullopt;
  }
  auto line = limited(pending_.substr(start_));
  clear();
  return line;
}

// Hands out the start of a line that can't be a message and skips the rest unread.
std::optional<LineSplitter::Line> LineSplitter::cutPendingLine() {
  Line line{std::move(pending_), true};
  line.text.erase(0, start_);
  line.text.resize(maxLineBytes_);
  clear();
  skipping_ = true;
  return line;
}

LineSplitter::Line LineSplitter::limited(std::string text) const {
  Line line{std::move(text)};
  line.overLong = line.text.size() > maxLineBytes_;
  if (line.overLong) line.text.resize(maxLineBytes_);
  return line;
}

void LineSplitter::clear() {
  pending_ = std::string();  // also gives back what a long line took
  start_ = 0;
  searchedUpTo_ = 0;
  skipping_ = false;
}

bool LineSplitter::isBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace tesselwick
