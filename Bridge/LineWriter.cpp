/*
 * Puts an answer on a single line and pushes it to the descriptor until the last byte is out,
 * through short writes, interruptions and full pipes. The calling thread blocks meanwhile.
 */
#include "LineWriter.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tesselwick {

std::string LineWriter::asOneLine(std::string_view bytes) {
  std::string line(bytes);
  for (char& byte : line) {
    if (byte == '\n' || byte == '\r') byte = ' ';
  }
  line.push_back('\n');
  return line;
}

bool LineWriter::writeLine(std::string_view bytes) { return writeAll(asOneLine(bytes)); }

bool LineWriter::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    // A signal came before any byte was written, so the same bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    // A parent may hand over a non-blocking pipe; wait for room instead of losing the rest.
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilWritable()) continue;
    return false;
  }
  return true;
}

bool LineWriter::waitUntilWritable() {
  pollfd descriptor{fd_, POLLOUT, 0};
  while (true) {
    const int ready = ::poll(&descriptor, 1, -1);
    // An error state also wakes poll; counting it as writable could make writeAll loop.
    if (ready > 0) return (descriptor.revents & (POLLERR | POLLNVAL)) == 0;
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace tesselwick
