#include "LineSplitter.h"

#include <algorithm>

namespace tesselwick {

namespace {

std::string withoutCarriageReturn(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

LineSplitter::Line refusal(const TopLevelIDScanner& scanner) {
  LineSplitter::Line line{{}, true, std::nullopt};
  switch (scanner.verdict()) {
    case TopLevelIDScanner::Verdict::id:
      line.refusalID = scanner.id();
      break;
    case TopLevelIDScanner::Verdict::notification:
      break;
    case TopLevelIDScanner::Verdict::undecided:
    case TopLevelIDScanner::Verdict::unreadable:
      line.refusalID = "null";
      break;
  }
  return line;
}

}  // namespace

void LineSplitter::append(std::string_view bytes) {
  if (skipping_) {
    const size_t feed = bytes.find('\n');
    scanner_.feed(bytes.substr(0, feed));
    if (feed == std::string_view::npos) return;
    scanner_.end();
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
  if (overLongWaiting_) return overLongLine();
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
  if (skipping_) {
    scanner_.end();
    auto line = overLongLine();
    clear();
    return line;
  }
  if (start_ >= pending_.size()) {
    clear();
    return std::nullopt;
  }
  auto line = limited(pending_.substr(start_));
  clear();
  return line;
}

// Gives up the start of a line that can't be a message and reads the rest for its id only.
std::optional<LineSplitter::Line> LineSplitter::cutPendingLine() {
  scanner_ = TopLevelIDScanner();
  scanner_.feed(std::string_view(pending_).substr(start_));
  clear();
  skipping_ = true;
  overLongWaiting_ = true;
  return overLongLine();
}

// The over-long line once its id is known; what follows it waits until then.
std::optional<LineSplitter::Line> LineSplitter::overLongLine() {
  if (!overLongWaiting_ || scanner_.verdict() == TopLevelIDScanner::Verdict::undecided) return std::nullopt;
  overLongWaiting_ = false;
  return refusal(scanner_);
}

LineSplitter::Line LineSplitter::limited(std::string text) const {
  if (text.size() <= maxLineBytes_) return Line{std::move(text), false, std::nullopt};
  TopLevelIDScanner scanner;
  scanner.feed(text);
  scanner.end();
  return refusal(scanner);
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
