/*
 * Answers HTTP requests over real loopback sockets, so client code can be tested through the
 * network stack. One thread accepts; each connection gets a thread that runs serve(): read one
 * request, record it, ask the handler, wait out the reply's delay, write it and let the client
 * close first. The mutex guards the recorded requests alone; the list of connection threads
 * belongs to the acceptor until the destructor has joined it.
 */
#include "Support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace tesselwick::testing {

namespace {

std::string lowerCased(std::string text) {
  // std::tolower is undefined for negative values, which a plain char can hold, hence the unsigned
  // char.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int boundListener(uint16_t port, uint16_t& boundPort) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Closed connections of an earlier run linger on a fixed port; they must not keep it taken.
  const int reuse = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 64) != 0) {
    ::close(listener);
    throw std::runtime_error("can't listen on port " + std::to_string(port));
  }
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  // With port 0 the system chose the port, so the real number is read back from the socket.
  boundPort = ntohs(address.sin_port);
  return listener;
}

// Reads the head and the body (by Content-Length) of one request.
std::optional<ReceivedRequest> readRequest(int connection) {
  std::string bytes;
  char buffer[65536];
  size_t headEnd;
  // One read may end inside the head or run into the body, so bytes are gathered up to the blank
  // line; what follows it starts the body below.
  while ((headEnd = bytes.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t count = ::read(connection, buffer, sizeof buffer);
    if (count <= 0) return std::nullopt;
    bytes.append(buffer, static_cast<size_t>(count));
  }
  ReceivedRequest request;
  const std::string head = bytes.substr(0, headEnd);
  size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  const size_t firstSpace = requestLine.find(' ');
  const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
  request.method = requestLine.substr(0, firstSpace);
  // For `GET /a HTTP/1.1` the spaces are at 3 and 6, so the path is the 2 characters from 4: `/a`.
  request.path = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  while (lineEnd != std::string::npos) {
    const size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const size_t colon = line.find(':');
    // Splitting at the first colon keeps later ones in the value, as in `Time: 10:30`. A repeated
    // name keeps its last value.
    if (colon != std::string::npos) request.headers[lowerCased(line.substr(0, colon))] = trimmed(line.substr(colon + 1));
  }
  const size_t length = std::stoul(request.header("content-length").value_or("0"));
  request.body = bytes.substr(headEnd + 4);
  while (request.body.size() < length) {
    const ssize_t count = ::read(connection, buffer, sizeof buffer);
    if (count <= 0) return std::nullopt;
    request.body.append(buffer, static_cast<size_t>(count));
  }
  return request;
}

void writeAll(int connection, const std::string& bytes) {
  size_t offset = 0;
  while (offset < bytes.size()) {
    // MSG_NOSIGNAL makes writing to a closed connection an error return; SIGPIPE would by default
    // end the whole test program.
    const ssize_t count = ::send(connection, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
    if (count <= 0) return;
    offset += static_cast<size_t>(count);
  }
}

std::string encodedReply(const CannedReply& reply) {
  std::string bytes = "HTTP/1.1 " + std::to_string(reply.status) + " Canned\r\n";
  for (const auto& [name, value] : reply.headers) bytes += name + ": " + value + "\r\n";
  bytes += "Content-Type: application/json\r\n";
  bytes += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  bytes += "Connection: close\r\n\r\n";
  return bytes + reply.body;
}

// Whoever closes first keeps the address in TIME_WAIT; leaving that to the client keeps a
// fixed server port free for the next run.
void waitForClientToClose(int connection) {
  pollfd descriptor{connection, POLLIN, 0};
  char buffer[256];
  while (::poll(&descriptor, 1, 2000) > 0 && ::read(connection, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

std::optional<std::string> ReceivedRequest::header(const std::string& lowerCaseName) const {
  auto found = headers.find(lowerCaseName);
  if (found == headers.end()) return std::nullopt;
  return found->second;
}

LoopbackServer::LoopbackServer(Handler handler, uint16_t port) : handler_(std::move(handler)) {
  // Listening before the acceptor starts means port() is final once the constructor returns.
  listener_ = boundListener(port, port_);
  acceptor_ = std::thread([this] { acceptConnections(); });
}

LoopbackServer::~LoopbackServer() {
  // The flag is set first, so the loop ends when the shutdown wakes accept4(). The acceptor is
  // joined before the descriptor is closed and connections_ is walked, since it uses both.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  ::close(listener_);
  for (auto& connection : connections_) connection.join();
}

std::vector<ReceivedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

uint16_t LoopbackServer::closedPort() {
  uint16_t port = 0;
  ::close(boundListener(0, port));
  return port;
}

void LoopbackServer::acceptConnections() {
  while (!stopping_) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    connections_.emplace_back([this, connection] { serve(connection); });
  }
}

void LoopbackServer::serve(int connection) {
  if (auto request = readRequest(connection)) {
    {
      // Recorded before the handler runs, so a client that has its reply finds the request in
      // requests().
      std::lock_guard lock(mutex_);
      requests_.push_back(*request);
    }
    // Called without the mutex, so the handler may call requests(); connections overlap, so it may
    // run on several threads at once.
    const CannedReply reply = handler_(*request);
    std::this_thread::sleep_for(reply.delay);
    writeAll(connection, encodedReply(reply));
    waitForClientToClose(connection);
  }
  ::close(connection);
}

}  // namespace tesselwick::testing
