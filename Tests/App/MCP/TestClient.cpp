/*
 * Gives tests a raw blocking socket to the service on the loopback address, so they control the
 * exact bytes sent and the moment the stream ends. A request built by post can go through send,
 * and the text from readToEnd into statusOf and bodyOf. The one descriptor belongs to the object
 * from the constructor until close or the destructor.
 */
#include "App/MCP/TestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>

namespace tesselwick::testing {

TestClient::TestClient(std::uint16_t port, Patience patience) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (patience == Patience::guarded) {
        timeval limit{10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The destructor doesn't run when a constructor throws, so the descriptor is closed here.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        throw std::runtime_error("connect failed");
    }
}

TestClient::~TestClient() { close(); }

void TestClient::close() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second call harmless, such as the destructor's after an explicit close.
    fd_ = -1;
}

void TestClient::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test process.
        ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void TestClient::shutdownWrite() { ::shutdown(fd_, SHUT_WR); }

std::optional<std::string> TestClient::readToEnd() {
    std::string all;
    char chunk[65536];
    for (;;) {
        ssize_t count = ::recv(fd_, chunk, sizeof chunk, 0);
        if (count == 0) return all;
        if (count < 0) return std::nullopt;
        all.append(chunk, static_cast<std::size_t>(count));
    }
}

std::string TestClient::readSome() {
    char chunk[65536];
    ssize_t count = ::recv(fd_, chunk, sizeof chunk, 0);
    return count > 0 ? std::string(chunk, static_cast<std::size_t>(count)) : std::string();
}

// Each header in extraHeaders must end in its own line break, as the next one written closes the
// header block.
std::string TestClient::post(std::uint16_t port, std::string_view token, std::string_view body,
                             std::string_view extraHeaders) {
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nAuthorization: Bearer " +
           std::string(token) + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + std::string(extraHeaders) + "\r\n" + std::string(body);
}

int statusOf(std::string_view response) {
    // Twelve is the nine-character prefix plus three digits.
    if (response.size() < 12 || response.substr(0, 9) != "HTTP/1.1 ") return 0;
    return std::stoi(std::string(response.substr(9, 3)));
}

std::string bodyOf(std::string_view response) {
    std::size_t end = response.find("\r\n\r\n");
    return end == std::string_view::npos ? std::string() : std::string(response.substr(end + 4));
}

}  // namespace tesselwick::testing
